#!/bin/bash
# The demo tree in a real terminal: the menu shows, the arrow keys move the
# highlight (the free space follows it), TAB cycles the free space, and ESC
# ends the program with the terminal as it was and the demo's summary line
# (QUIT is no error of the demo: status 0).
# Usage: menu_demo_test.sh VEMRO_BINARY SOURCE_DIR
set -euo pipefail
binary=$1
source_dir=$2
tree=$(dirname "$binary")/demo
demo_script=$source_dir/demo/run.sh
. "$source_dir/tests/e2e/menu_tmux.sh"
work=$(mktemp -d /tmp/vemro-e2e.XXXXXX)
trap 'stop_tmux; rm -rf "$work"' EXIT

command -v tmux >/dev/null || { echo "tmux is needed"; exit 1; }
[ -f "$tree/a/VEMRO.DAT" ] || { echo "no demo tree at $tree"; exit 1; }

start_demo

# The demo's menu: title, its configurations, the description of A.
wait_for "ＶEMRO v1.90"
wait_for "A:MS-DOS 標準構成"
wait_for "B:EMS ドライバ付き (名前の入力)"
wait_for "E:フロッピーから起動 (ドライブ B:)"
wait_for "[C]"
wait_for "ドライブ A: から起動する、いつもの構成です。"
wait_for "MODE"

# Right moves the highlight to B, down to D, left to C, up back to A.
keys Right
wait_for "EMS を使うアプリケーション向けの構成です。"
keys Down
wait_for "管理者だけが使う構成です。"
keys Left
wait_for "ネットワーク接続つきの構成です。"
keys Up
wait_for "ドライブ A: から起動する、いつもの構成です。"

# TAB: calendar (with the schedule key), nothing, the description again.
keys Tab
wait_for "[S]"
wait_for "KALN"
keys Tab
wait_for "[*]"
wait_gone "KALN"
wait_gone "いつもの構成です。"
keys Tab
wait_for "[C]"
wait_for "いつもの構成です。"

keys Escape
wait_for "vemro demo: QUIT (ESC or f10); the files written are in $work/drives"
wait_for "vemro ended: status 0, terminal same: yes"
echo "menu demo in tmux: ok"
