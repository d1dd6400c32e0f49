# The side tools in a real terminal on the demo tree: HELP pages through
# VEMRO.HLP, "\" and "^" start the editor (a recording stand-in), "*" gives an
# interactive shell that `exit` leaves, f5 runs the "^FUNC=" command.
source "$(dirname "$0")/access_tools_lib.sh"

fresh_demo
dat=$work/drives/a/VEMRO.DAT
# The demo's editor template runs $EDITOR +LINE FILE: a stand-in records its
# arguments and whether it could read the file, then waits for a line typed
# on the terminal as an editor waits for its user.
cat > "$work/editor.sh" <<EDITOR
#!/bin/sh
if [ -r "\$2" ]; then readable=readable; else readable=unreadable; fi
echo "\$1 \$(basename "\$2") \$readable" >> $work/editor.record
echo EDITOR-RUNNING
read answer
EDITOR
chmod +x "$work/editor.sh"
# The function-key command shows a mark and waits for a line likewise.
sed -i "s|^\\^FUNC=.*|^FUNC=\" MARK \" echo FUNC-RAN; read answer\r|" "$dat"

option_line=$(grep -an '^\^DEF_START' "$dat" | head -1 | cut -d: -f1)
first_entry=$(grep -an '^\*' "$dat" | head -1 | cut -d: -f1)
second_entry=$(grep -an '^\*' "$dat" | sed -n 2p | cut -d: -f1)

# run_child KEY MARK WHAT: KEY starts a child that shows MARK; Enter ends it
# and the menu must come back.
run_child() {
    keys tools -l "$1"
    wait_for tools "$2" || fail "$3: did not start; the pane shows:
$(capture tools)"
    keys tools Enter
    wait_gone tools "$2" && wait_for tools "MS-DOS 標準構成" || fail "$3: the menu did not come back"
}

start_menu tools EDITOR="$work/editor.sh" SHELL=/bin/sh --

# HELP (F12): three pages, then one more key at the end, then the menu.
keys tools F12
wait_for tools "VEMRO のヘルプ  (1/3)" || fail "help: no first page"
keys tools Space
wait_for tools "VEMRO のヘルプ  (2/3)" || fail "help: no second page"
capture tools | grep -qF "(1/3)" && fail "help: the first page was not cleared"
keys tools Space
wait_for tools "VEMRO のヘルプ  (3/3)" || fail "help: no third page"
keys tools Space
wait_for tools "MS-DOS 標準構成" || fail "help: the menu did not come back"

# The editor on the highlighted configuration, on the next one, and on the
# option block.
run_child '\' EDITOR-RUNNING "editor on A"
keys tools Right  # cursor keys work again after a child
run_child '\' EDITOR-RUNNING "editor on B"
run_child '^' EDITOR-RUNNING "editor on the options"
expected="+$first_entry VEMRO.DAT readable
+$second_entry VEMRO.DAT readable
+$option_line VEMRO.DAT readable"
[ "$(cat "$work/editor.record" 2>/dev/null)" = "$expected" ] || fail "editor: recorded
$(cat "$work/editor.record" 2>/dev/null)
expected
$expected"

# The shell: the hint, commands that run, and exit back to the menu.
keys tools -l '*'
wait_for tools "戻るときは EXIT と入力してください." || fail "shell: no hint; the pane shows:
$(capture tools)"
keys tools -l 'echo SHELL-$((6*7))'
keys tools Enter
wait_for tools "SHELL-42" || fail "shell: the command did not run"
keys tools -l exit
keys tools Enter
wait_gone tools "SHELL-42" && wait_for tools "MS-DOS 標準構成" || fail "shell: exit did not bring the menu back"

# f5: the function-key command.
keys tools F5
wait_for tools FUNC-RAN || fail "f5: the command did not run"
keys tools Enter
wait_gone tools FUNC-RAN && wait_for tools "MS-DOS 標準構成" || fail "f5: the menu did not come back"

keys tools F10
check_status tools 1
finish
