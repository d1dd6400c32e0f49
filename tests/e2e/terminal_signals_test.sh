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
finish
