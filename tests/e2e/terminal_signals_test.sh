# Signals sent from outside, and a crash: the program dies of the signal and
# the terminal is as it was before the program started.
source "$(dirname "$0")/terminal_lib.sh"
make_drive

for signal in TERM HUP INT SEGV; do
    name=signal_$signal
    start_menu "$name"
    kill -s "$signal" "$(cat "$work/$name.pid")"
    check_ended "$name" $((128 + $(kill -l "$signal")))
    grep -q . "$work/$name.err" && fail "$name: standard error: $(cat "$work/$name.err")"
done
# The built-in alarm writes without end and never waits: its output still
# reaches the terminal, and a signal still ends it cleanly.
start_menu alarm
tm send-keys -t alarm B wrong Enter B wrong Enter B wrong Enter
wait_for_text alarm "DENGER!   DENGER!" || fail "alarm: no alarm on the screen: $(tm capture-pane -p -t alarm)"
kill -s TERM "$(cat "$work/alarm.pid")"
check_ended alarm 143
finish
