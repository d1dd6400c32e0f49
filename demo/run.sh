#!/bin/bash
# Starts VEMRO on a copy of the generated demo drive tree, so the build's copy
# stays clean: drive A: and B: are the copy's a/ and b/, C: its disk image
# c.img (a raw FAT floppy), A: is current, and
# the demo's host programs (A:\TOOLS) are on PATH. When the program has ended
# (or the rebooter after it), one line on standard error says how: QUIT, a
# switch of configuration X (restarted by the rebooter or a processor reset),
# the alarm, a fatal error; and where the files written are. Ends with status 0 but for
# a fatal error or a failed start.
# Usage: run.sh VEMRO_BINARY DEMO_TREE [arguments...]
# The copy goes to $VEMRO_DEMO_SCRATCH when set (it must exist), else to a
# new folder under $TMPDIR (/tmp when unset), which is kept so the files
# written can be looked at.
# $VEMRO_DEMO_PID_FILE, when set, receives the program's process id.
set -uo pipefail
binary=$(realpath "$1")
tree=$2
shift 2

scratch=${VEMRO_DEMO_SCRATCH:-$(mktemp -d "${TMPDIR:-/tmp}/vemro-demo.XXXXXX")}
cp -a "$tree/." "$scratch/" || exit 1
log=$scratch/a/VEMRO.LOG
log_lines=$(cat "$log" 2>/dev/null | wc -l)
typescript=$scratch/terminal.log
image=
[ -f "$scratch/c.img" ] && image=$scratch/c.img  # drive C:, a disk image
echo "demo drives in $scratch" >&2

# The program runs under script(1), which keeps the terminal a terminal for
# the program and its children and records what reached the screen, so that
# a fatal error's message can be told from a QUIT afterwards.
command_line=$(printf '%q ' sh -c 'echo $$ > "$0"; exec "$@"' "${VEMRO_DEMO_PID_FILE:-/dev/null}" \
    env VEMRO_DRIVES="A=$scratch/a,B=$scratch/b${image:+,C=$image}" PATH="$scratch/a/TOOLS:$PATH" "$binary" "$@")
cd "$scratch/a" || exit 1
script -q -e -O "$typescript" -c "$command_line"
status=$?

new_lines=$(tail -n +"$((log_lines + 1))" "$log" 2>/dev/null | tr -d '\r')
new_log=$(printf '%s\n' "$new_lines" | grep -a 'Regular\.' | tail -1)
fatal=$(sed -e 's/\r$//' -e 's/\x1b[^a-zA-Z]*[a-zA-Z]//g' "$typescript" 2>/dev/null |
    grep -aE '(できませんでした|見つかりませんでした|正しくありません)。\([0-9]\)$' | tail -1)
where="the files written are in $scratch"
if [ -n "$fatal" ]; then
    echo "vemro demo: ended by fatal error: $fatal (status $status); $where" >&2
    exit 1
elif [ -n "$new_log" ]; then
    slot=$(printf '%s' "$new_log" | sed -n 's/.*\[\([A-Z]\)\].*/\1/p')
    if grep -aq '^REBOOT: restart from' "$typescript"; then how="the rebooter A:\\TOOLS\\REBOOT ran"
    else how="the processor reset ended the program"; fi
    echo "vemro demo: switch of configuration $slot ($how); $where" >&2
elif printf '%s\n' "$new_lines" | grep -aq 'Caution!'; then
    echo "vemro demo: the alarm after three wrong passwords (logged as Caution!), ended with status $status; $where" >&2
elif grep -aq 'VEMRO Pass\.\.\.' "$typescript"; then
    echo "vemro demo: skipped (SHIFT held at start); $where" >&2
elif grep -aq 'Usage: VEMRO' "$typescript"; then
    echo "vemro demo: the usage text (/?); $where" >&2
elif [ "$status" -eq 1 ]; then
    echo "vemro demo: QUIT (ESC or f10); $where" >&2
else
    echo "vemro demo: ended with status $status; $where" >&2
    [ "$status" -eq 0 ] || exit 1
fi
exit 0
