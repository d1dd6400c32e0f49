# SHIFT held at start: without any terminal, VEMRO only says so on standard
# error and ends with status 1.
source "$(dirname "$0")/terminal_lib.sh"
make_drive

VEMRO_SHIFT=1 VEMRO_DRIVES=A=$work/a "$binary" 2> "$work/err" < /dev/null | cat > "$work/out"
status=${PIPESTATUS[0]}
[ "$status" = 1 ] || fail "exit status $status, not 1"
[ "$(cat "$work/err")" = "VEMRO Pass..." ] || fail "standard error: $(cat -A "$work/err")"
[ ! -s "$work/out" ] || fail "standard output: $(cat -A "$work/out")"

# Without SHIFT and without a terminal there is a clear message instead.
VEMRO_DRIVES=A=$work/a "$binary" 2> "$work/err" < /dev/null | cat > "$work/out"
status=${PIPESTATUS[0]}
[ "$status" = 1 ] || fail "no terminal: exit status $status, not 1"
grep -q "must be a terminal" "$work/err" || fail "no terminal: standard error: $(cat "$work/err")"
finish
