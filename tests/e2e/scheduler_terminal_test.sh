#!/bin/bash
# The calendar and the week view in a real terminal at a fixed date, on the
# demo drive tree: once after TAB from the demo's description mode, once at
# start with /S=2. Usage: scheduler_terminal_test.sh VEMRO_BINARY SOURCE_DIR
set -u
binary=$(realpath "$1")
source_dir=$(realpath "$2")

for tool in tmux faketime iconv; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d /tmp/vemro-e2e-scheduler.XXXXXX)
socket=vemro-$$
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"
    rm -rf "$work"
}
trap cleanup EXIT

printf 'set -g status off\nset -g remain-on-exit on\n' > "$work/tmux.conf"

pane() { tmux -L "$socket" capture-pane -p -t vemro 2>/dev/null; }

# Waits, a bounded number of times, until the pane shows the text.
wait_for() {
    for _ in $(seq 1 150); do
        pane | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    echo "FAIL: not shown: $1"
    pane
    return 1
}

# Starts the program in a fresh session on a fresh copy of the demo tree.
start() {
    tmux -L "$socket" kill-server 2>/dev/null
    rm -rf "$work/tree"
    bash "$source_dir/demo/generate.sh" "$source_dir/demo" "$work/tree" || return 1
    local drives="A=$work/tree/a,B=$work/tree/b"
    tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s vemro -x 80 -y 25 \
        "cd '$work/tree/a' && VEMRO_DRIVES='$drives' ASAN_OPTIONS=verify_asan_link_order=0 faketime '1992-12-25 10:00:00' '$binary' $*"
}

expect_scheduler() {
    wait_for "日 月 火 水 木 金 土" &&
        wait_for "25(金)" &&
        wait_for "31(木)" &&
        wait_for "[S]" &&
        wait_for " KALN "
}

failures=0

start /T=0 && wait_for "12月25日(金)" && wait_for "[C]" &&
    tmux -L "$socket" send-keys -t vemro Tab && expect_scheduler || failures=$((failures + 1))

start /T=0 /S=2 && wait_for "12月25日(金)" && expect_scheduler &&
    [ -f "$work/tree/a/VEMS1992.12" ] || { echo "FAIL: /S=2"; failures=$((failures + 1)); }

tmux -L "$socket" send-keys -t vemro F10
[ "$failures" -eq 0 ] && echo "PASS" || exit 1
