# The screen follows the terminal's size while the menu runs: each size from
# 25 to 100 rows gets the layout for its rows at once, and the count-down
# keeps counting across the changes.
source "$(dirname "$0")/terminal_lib.sh"
make_drive

# count_down NAME: the count-down field at the end of the title bar.
count_down() { tm capture-pane -p -t "$1" | sed -n 1p | grep -oE '[ 0-9][0-9]$'; }

# check_layout NAME ROWS: the separator at ROWS - 9 and nowhere else, the
# function-key bar at ROWS, the list at row 3.
check_layout() {
    local name=$1 rows=$2
    wait_for_row "$name" $((rows - 9)) '─\[\*\]─$' || fail "$name: no separator at row $((rows - 9)) for $rows rows: $(tm capture-pane -p -t "$name")"
    wait_for_row "$name" "$rows" 'MODE.*SHELL.*QUIT' || fail "$name: no function-key bar at row $rows: $(tm capture-pane -p -t "$name")"
    [ "$(tm capture-pane -p -t "$name" | grep -c '\[\*\]')" = 1 ] || fail "$name: more than one separator at $rows rows"
    tm capture-pane -p -t "$name" | sed -n 3p | grep -q "テスト構成" || fail "$name: no list at $rows rows: $(tm capture-pane -p -t "$name")"
}

# still_counting NAME: the count-down field goes down from what it shows.
still_counting() {
    local name=$1 before now
    # The field shows "**" up to the first change of the clock's second.
    for _ in $(seq 20); do
        before=$(count_down "$name")
        [ -n "$before" ] && break
        sleep 0.1
    done
    [ -n "$before" ] || { fail "$name: no seconds in the count-down field"; return; }
    for _ in $(seq 30); do
        now=$(count_down "$name")
        [ -n "$now" ] && [ "$now" -lt "$before" ] && return 0
        sleep 0.1
    done
    fail "$name: the count-down stopped at $before"
}

run_width=80 run_height=25 start_menu grow -- /T=90
check_layout grow 25
for rows in 30 40 25; do
    tm resize-window -t grow -x 80 -y "$rows"
    check_layout grow "$rows"
    still_counting grow
done
tm send-keys -t grow Escape
check_ended grow 1
finish
