#!/bin/bash
# Makes the README's pictures from real runs of the program: the demo drive
# tree in an 80 x 25 tmux pane at a fixed date (faketime), the pane captured
# with its colours (tmux capture-pane -e) and rendered to PNG.
#
# Usage: make_screenshots.sh VEMRO_BINARY SOURCE_DIR [OUTPUT_DIR]
# (`make screenshots` runs it with build/vemro and writes into docs/).
# Needs the Debian packages tmux, faketime, python3-pil and fonts-vlgothic
# (or fonts-noto-cjk):  apt-get install tmux faketime python3-pil fonts-vlgothic
set -euo pipefail
binary=$(realpath "$1")
source_dir=$(realpath "$2")
output_dir=$(realpath "${3:-$source_dir/docs}")
here=$(dirname "$(realpath "$0")")

# The Debian python3, which python3-pil belongs to; PYTHON overrides it.
python=${PYTHON:-/usr/bin/python3}
for tool in tmux faketime iconv "$python"; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (see the head of $0)" >&2; exit 1; }
done
"$python" -c 'import PIL' 2>/dev/null || { echo "python3-pil is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/vemro-shots.XXXXXX)
socket=vemro-shots-$$
tmux_run() { tmux -u -L "$socket" -f "$work/tmux.conf" "$@"; }
cleanup() {
    tmux_run kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
printf 'set -g status off\nset -g remain-on-exit on\n' > "$work/tmux.conf"

pane() { tmux_run capture-pane -p -t shot; }

wait_for() {
    for _ in $(seq 1 100); do
        pane | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    echo "not shown: $1" >&2
    pane >&2
    exit 1
}

# Starts the demo on a fresh copy of its tree at 5 December 1992, 10:00.
start() {
    tmux_run kill-server 2>/dev/null || true
    rm -rf "$work/tree"
    bash "$source_dir/demo/generate.sh" "$source_dir/demo" "$work/tree"
    tmux_run new-session -d -s shot -x 80 -y 25 \
        "cd '$work/tree/a' && env LANG=C.UTF-8 TERM=screen-256color VEMRO_DRIVES='A=$work/tree/a,B=$work/tree/b' faketime -f '@1992-12-05 10:00:00' '$binary' $*"
}

# Captures the pane with its colours and renders it as OUTPUT_DIR/NAME.png.
shoot() {
    sleep 0.5
    tmux_run capture-pane -e -p -t shot > "$work/$1.txt"
    "$python" "$here/ansi_to_png.py" "$work/$1.txt" "$output_dir/$1.png"
    echo "wrote $output_dir/$1.png"
}

# Free-space mode 0: the list alone, the count-down running.
start /S=0
wait_for "12月 5日(土)"
wait_for "[*]"
shoot menu-mode0

# Free-space mode 1 (the demo's own): the highlighted configuration's description.
start
wait_for "[C]"
wait_for "いつもの構成です"
shoot menu-mode1

# Free-space mode 2: the calendar and the week view.
start /S=2
wait_for "[S]"
wait_for "日 月 火 水 木 金 土"
wait_for "11(金)"
shoot menu-mode2

# The name and password dialog of configuration D, name typed, password half.
start /T=0
wait_for "[C]"
tmux_run send-keys -t shot d
wait_for "N a m e :"
tmux_run send-keys -t shot -l taro
tmux_run send-keys -t shot Enter
wait_for "Password:"
tmux_run send-keys -t shot -l adm
wait_for "XXX"
shoot password-dialog
