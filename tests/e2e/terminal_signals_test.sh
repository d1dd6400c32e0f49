# Signals sent from outside, and a crash: the program dies of the signal and
# the terminal is as it was before the program started.
source "$(dirname "$0")/terminal_lib.sh"
make_drive

# Every signal whose default ends the process, from outside, and a crash.
for signal in TERM HUP INT QUIT SEGV USR1 USR2 ALRM PIPE XCPU XFSZ VTALRM PROF PWR; do
    name=signal_$signal
    start_menu "$name"
    kill -s "$signal" "$(cat "$work/$name.pid")"
    check_ended "$name" $((128 + $(kill -l "$signal")))
    grep -q . "$work/$name.err" && fail "$name: standard error: $(cat "$work/$name.err")"
done
# The built-in alarm writes without end: its output reaches the terminal,
# Ctrl-Z does not stop it, and a signal still ends it cleanly.
start_menu alarm
tm send-keys -t alarm B wrong Enter B wrong Enter B wrong Enter
wait_for_text alarm "DENGER!   DENGER!" || fail "alarm: no alarm on the screen: $(tm capture-pane -p -t alarm)"
tm send-keys -t alarm C-z
sleep 0.5
[ "$(awk '{ print $3 }' "/proc/$(cat "$work/alarm.pid")/stat")" = T ] && fail "alarm: Ctrl-Z stopped the alarm"
[ "$(tm display-message -p -t alarm '#{alternate_on}')" = 1 ] || fail "alarm: Ctrl-Z gave the terminal back"
kill -s TERM "$(cat "$work/alarm.pid")"
check_ended alarm 143
finish
