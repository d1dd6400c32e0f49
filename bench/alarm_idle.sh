#!/bin/bash
# CPU cost of the built-in alarm: a drive with one protected configuration in
# a tmux pane, three wrong passwords, then the process's CPU time sampled
# from /proc over about ten seconds, printed as a percentage of one core.
# Usage: alarm_idle.sh VEMRO_BINARY [SECONDS]
set -euo pipefail
binary=$(realpath "$1")
seconds=${2:-10}
work=$(mktemp -d /tmp/vemro-bench.XXXXXX)
socket=vemro-alarm-$$
tm() { tmux -u -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/a"
printf '^DEF_START\r\n/T 0\r\n^DEF_END\r\n*Locked\r\n$secret\r\nFILES=20\r\n' > "$work/a/VEMRO.DAT"
cat > "$work/pane.sh" <<PANE
cd $work/a
sh -c 'echo \$\$ > $work/pid; exec "\$@"' sh env LANG=C.UTF-8 TERM=screen VEMRO_DRIVES=A=$work/a $binary
sleep 600
PANE
tm new-session -d -s alarm -x 80 -y 25 "bash $work/pane.sh"

# wait_for TEXT: up to about 10 s for the pane to show TEXT.
wait_for() {
    for _ in $(seq 100); do
        tm capture-pane -p -t alarm | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    echo "timed out waiting for: $1" >&2
    tm capture-pane -p -t alarm >&2
    return 1
}

wait_for "Locked"
for _ in 1 2 3; do
    tm send-keys -t alarm A
    wait_for "Password"
    tm send-keys -t alarm wrong Enter
    sleep 0.3
done
wait_for "DENGER!   DENGER!"
pid=$(cat "$work/pid")

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
clock_ticks=$(getconf CLK_TCK)
start_ticks=$(cpu_ticks)
start_ns=$(date +%s%N)
sleep "$seconds"
end_ticks=$(cpu_ticks)
end_ns=$(date +%s%N)

awk -v t="$((end_ticks - start_ticks))" -v hz="$clock_ticks" -v ns="$((end_ns - start_ns))" \
    'BEGIN { printf "alarm: %.2f %% of one core (%d ticks over %.1f s)\n", 100 * t / hz / (ns / 1e9), t, ns / 1e9 }'
