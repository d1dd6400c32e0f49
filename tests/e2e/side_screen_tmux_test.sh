# The user's terminal is given back as it was: a side command (the shell, an
# entry's @RUN= command) runs on the normal screen below the lines the user
# had there, without clearing them, and after ESC those lines, the marker
# printed before the program started among them, are still on the screen.
source "$(dirname "$0")/access_tools_lib.sh"

fresh_demo
printf '*RUN-ENTRY\r\n@RUN=echo RAN-THE-COMMAND\r\n' >> "$work/drives/a/VEMRO.DAT"
marker=MARKER-BEFORE-VEMRO start_menu side SHELL=/bin/sh --
keys side -l '*'
wait_for side "戻るときは EXIT と入力してください." || fail "side: no shell hint: $(capture side)"
capture side | grep -qF MARKER-BEFORE-VEMRO || fail "side: the shell escape cleared the user's lines: $(capture side)"
keys side -l 'echo SHELL-$((6*7))'
keys side Enter
keys side -l exit
keys side Enter
wait_for side "MS-DOS 標準構成" || fail "side: no menu after the shell: $(capture side)"
letter=$(capture side | grep -oE '[A-Z]:RUN-ENTRY' | cut -c1)
[ -n "$letter" ] || fail "side: the @RUN= entry is not listed: $(capture side)"
keys side "$letter"
wait_for side "MS-DOS 標準構成" || fail "side: no menu after the @RUN= command: $(capture side)"
keys side Escape
check_status side 1
screen=$(capture side)
for line in MARKER-BEFORE-VEMRO SHELL-42 RAN-THE-COMMAND; do
    grep -qF "$line" <<< "$screen" || fail "side: \"$line\" is gone from the normal screen after ESC: $screen"
done
[ "$(grep -n MARKER-BEFORE-VEMRO <<< "$screen" | cut -d: -f1)" -lt "$(grep -n RAN-THE-COMMAND <<< "$screen" | cut -d: -f1)" ] ||
    fail "side: the command's output is not below the user's lines: $screen"
finish
