# The count-down in a real terminal shows each of its seconds in order, then
# chooses the first configuration by itself.
source "$(dirname "$0")/terminal_lib.sh"
make_drive

start_menu count -- /T=4
for seconds in 3 2 1; do
    wait_for_row count 1 " $seconds\$" || fail "count: the field never showed $seconds: $(tm capture-pane -p -t count | head -1)"
done
check_ended count 0
[ -s "$work/a/AUTO_RUN.BAT" ] || fail "count: the first configuration was not carried out"
finish
