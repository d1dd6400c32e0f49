# A terminal smaller than 80 x 25 gets a clear message instead of a garbled
# screen: at start the program does not begin; while it runs, the message
# stands in for the screen until the terminal is big enough again.
source "$(dirname "$0")/terminal_lib.sh"
make_drive

run_width=70 run_height=20 start_run small
check_ended small 1
grep -q "needs at least 80 columns and 25 rows" "$work/small.err" || fail "small: standard error: $(cat "$work/small.err")"

start_menu shrink
tm resize-window -t shrink -x 70 -y 20
wait_for_text shrink "VEMRO needs at least 80 x 30" || fail "shrink: no message; the pane shows: $(tm capture-pane -p -t shrink)"
tm resize-window -t shrink -x 100 -y 30
wait_for_text shrink "ＶEMRO" && wait_for_text shrink "テスト構成" || fail "shrink: the menu did not come back"
tm capture-pane -p -t shrink | grep -q "needs at least" && fail "shrink: the message stayed"
tm send-keys -t shrink Escape
check_ended shrink 1
finish
