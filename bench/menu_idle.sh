#!/bin/bash
# Idle cost of the menu: starts the demo in a tmux pane, stops the count-down
# with a key (the loop then redraws its field and the clock at every poll),
# samples the process's CPU time from /proc over about ten seconds and prints
# it as a percentage of one core.
# Usage: menu_idle.sh VEMRO_BINARY DEMO_TREE [SECONDS]
set -euo pipefail
binary=$(realpath "$1")
tree=$(realpath "$2")
seconds=${3:-10}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
demo_script=$source_dir/demo/run.sh
. "$source_dir/tests/e2e/menu_tmux.sh"
work=$(mktemp -d /tmp/vemro-bench.XXXXXX)
trap 'stop_tmux; rm -rf "$work"' EXIT

start_demo
wait_for "A:MS-DOS" >/dev/null
keys Right
wait_for "EMS を使うアプリケーション" >/dev/null
pid=$(cat "$work/pid")

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
clock_ticks=$(getconf CLK_TCK)

start_ticks=$(cpu_ticks)
start_ns=$(date +%s%N)
sleep "$seconds"
end_ticks=$(cpu_ticks)
end_ns=$(date +%s%N)

awk -v t="$((end_ticks - start_ticks))" -v hz="$clock_ticks" -v ns="$((end_ns - start_ns))" \
    'BEGIN { printf "menu idle: %.2f %% of one core (%d ticks over %.1f s)\n", 100 * t / hz / (ns / 1e9), t, ns / 1e9 }'
keys Escape
