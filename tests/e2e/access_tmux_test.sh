# The dialog in a real terminal on the demo tree: the right name and password
# switch, three wrong passwords give the alarm screen and the "Caution!" line.
source "$(dirname "$0")/access_tools_lib.sh"

log=$work/drives/a/VEMRO.LOG

# Configuration D asks name and password ("admin"); the demo logs switches.
fresh_demo
start_menu granted
keys granted D
wait_for granted "N a m e :" || fail "granted: no name prompt"
keys granted -l taro
keys granted Enter
wait_for granted "Password:" || fail "granted: no password prompt"
keys granted -l admin
wait_for granted "XXXXX" || fail "granted: the password is not masked"
capture granted | grep "Password:" | grep -q admin && fail "granted: the password is shown"
keys granted Enter
check_status granted 0
grep -q "\[D\] VEMRO.DAT    Regular.  taro"$'\r'"$" "$log" || fail "granted: log is: $(cat "$log" 2>/dev/null)"
[ -s "$work/drives/a/AUTO_RUN.BAT" ] || fail "granted: no restart batch written"

# Configuration C asks the password alone ("network"); three wrong ones.
fresh_demo
start_menu refused
keys refused C
wait_for refused "Password:" || fail "refused: no password prompt"
for attempt in 1 2 3; do
    keys refused -l wrong
    keys refused Enter
done
wait_for refused "DENGER!   DENGER!" || fail "refused: no alarm; the pane shows:
$(capture refused)"
grep -q "\[C\] VEMRO.DAT    Caution!  "$'\r'"$" "$log" || fail "refused: log is: $(cat "$log" 2>/dev/null)"
grep -c Caution "$log" | grep -qx 1 || fail "refused: not exactly one Caution line"
[ -e "$work/drives/a/AUTO_RUN.BAT" ] && fail "refused: a restart batch was written"
# The alarm reads no key: ESC leaves it running.
keys refused Escape
sleep 0.5
[ -s "$work/refused.status" ] && fail "refused: the alarm ended on a key"
wait_for refused "DENGER!" || fail "refused: the alarm screen went away"

finish
