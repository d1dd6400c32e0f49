# The built-in alarm in a real terminal: three wrong passwords, and rows 1 to
# 24 are full of red words within a second of the first word; five seconds
# later the words still come (the row being written moves on) and the bell
# still rings, at the bell's pace; no key ends it.
source "$(dirname "$0")/access_tools_lib.sh"

full_row='DENGER!   DENGER!   DENGER!   DENGER!   DENGER!   DENGER!   DENGER!   DENGER!'
raw=$work/alarm.raw

# rows_full NAME: rows 1 to 24 each hold eight words, in red: the colour
# (foreground) is set red before the first word and to nothing else, not
# even reset, up to row 24.
rows_full() {
    local plain colours
    plain=$(capture "$1" | sed -n 1,24p)
    [ "$(grep -cxF "$full_row" <<< "$plain")" = 24 ] || return 1
    colours=$(tm capture-pane -e -p -t "$1" | sed -n 1,24p | grep -oE $'\e\\[(3[0-9]|9[0-9]|0?)m' | sort -u | tr -d $'\e')
    [ "$colours" = "[31m" ] || [ "$colours" = "[91m" ]
}

bells() { tr -cd '\a' < "$raw" | wc -c; }

fresh_demo
start_menu alarm
keys alarm C
wait_for alarm "Password:" || fail "alarm: no password prompt"
tm pipe-pane -t alarm -o "cat >> $raw"
for attempt in 1 2 3; do
    keys alarm -l wrong
    keys alarm Enter
done
wait_for alarm "DENGER!" || fail "alarm: no alarm; the pane shows:
$(capture alarm)"
full=no
for _ in $(seq 10); do
    rows_full alarm && { full=yes; break; }
    sleep 0.1
done
[ "$full" = yes ] || fail "alarm: rows 1 to 24 are not full of red words a second after the first; the pane shows:
$(capture alarm)"

keys alarm Escape Enter q
sleep 5
[ -s "$work/alarm.status" ] && fail "alarm: the alarm ended"
rows_full alarm || fail "alarm: after 5 s rows 1 to 24 are not full of red words: $(capture alarm)"
# Still scrolling: the last row, the one being written, changes.
last_rows=$(for _ in $(seq 10); do capture alarm | sed -n 25p; sleep 0.1; done | sort -u | wc -l)
[ "$last_rows" -gt 1 ] || fail "alarm: the row being written stands still after 5 s"
# Still ringing, at most five times a second (and at least a few).
before=$(bells)
sleep 2
rung=$(( $(bells) - before ))
[ "$rung" -ge 4 ] && [ "$rung" -le 11 ] || fail "alarm: the bell rang $rung times in 2 s (the pace is five a second)"
finish
