# A terminal that cannot show the screen gets a clear message instead of a
# garbled screen. Too small (below 80 x 25) or without cursor addressing at
# start: the program does not begin. Made too small while it runs: the
# message stands in for the screen until the terminal is big enough again;
# 25 rows are big enough whatever size the program started at.
source "$(dirname "$0")/terminal_lib.sh"
make_drive

run_width=70 run_height=20 start_run small
check_ended small 1
grep -q "needs at least 80 columns and 25 rows" "$work/small.err" || fail "small: standard error: $(cat "$work/small.err")"

start_run dumb TERM=dumb --
check_ended dumb 1
grep -q "cannot place the cursor" "$work/dumb.err" || fail "dumb: standard error: $(cat "$work/dumb.err")"

start_menu shrink
tm resize-window -t shrink -x 70 -y 20
wait_for_text shrink "VEMRO needs at least 80 x 25" || fail "shrink: no message; the pane shows: $(tm capture-pane -p -t shrink)"
tm resize-window -t shrink -x 60 -y 20
wait_for_text shrink "is 60 x 20" || fail "shrink: the message does not follow the size: $(tm capture-pane -p -t shrink)"
tm resize-window -t shrink -x 100 -y 30
wait_for_text shrink "ＶEMRO" && wait_for_text shrink "テスト構成" || fail "shrink: the menu did not come back"
tm capture-pane -p -t shrink | grep -q "needs at least" && fail "shrink: the message stayed"
tm resize-window -t shrink -x 80 -y 25
wait_for_row shrink 16 '─\[\*\]─$' && wait_for_row shrink 25 'QUIT' ||
    fail "shrink: not laid out for 25 rows: $(tm capture-pane -p -t shrink)"
tm capture-pane -p -t shrink | grep -q "needs at least" && fail "shrink: 25 rows got the message"
tm send-keys -t shrink Escape
check_ended shrink 1

# A resize while a child program has the terminal counts when it is back.
cat > "$work/child.sh" <<CHILD
#!/bin/sh
touch $work/child.started
for i in \$(seq 100); do [ -e $work/child.go ] && exit 0; sleep 0.1; done
CHILD
chmod +x "$work/child.sh"
start_menu child SHELL="$work/child.sh" --
tm send-keys -t child F8
for _ in $(seq 100); do [ -e "$work/child.started" ] && break; sleep 0.1; done
tm resize-window -t child -x 70 -y 20
touch "$work/child.go"
wait_for_text child "VEMRO needs at least 80 x 25" || fail "child: no message; the pane shows: $(tm capture-pane -p -t child)"
tm resize-window -t child -x 100 -y 30
wait_for_text child "ＶEMRO" || fail "child: the menu did not come back"
tm send-keys -t child Escape
check_ended child 1
finish
