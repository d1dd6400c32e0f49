# The shell escape in a real terminal: "*" starts the user's shell with the
# hint to type EXIT, and EXIT, Exit and exit each bring the menu back, for
# bash and for sh, and for bash and dash with standard error sent to a file
# (the shell is interactive all the same, its prompt on the screen).
source "$(dirname "$0")/access_tools_lib.sh"

fresh_demo

# leave_shell NAME WORD: "*" gives the shell with its hint; WORD leaves it.
leave_shell() {
    keys "$1" -l '*'
    wait_for "$1" "戻るときは EXIT と入力してください." || fail "$1: no hint; the pane shows:
$(capture "$1")"
    keys "$1" -l 'echo SHELL-$((6*7))'
    keys "$1" Enter
    wait_for "$1" "SHELL-42" || fail "$1: the shell did not run a command"
    capture "$1" | grep -qE '[^ ].*echo SHELL-' || fail "$1: no prompt before the command typed; the pane shows:
$(capture "$1")"
    keys "$1" -l "$2"
    keys "$1" Enter
    wait_gone "$1" "SHELL-42" && wait_for "$1" "MS-DOS 標準構成" || fail "$1: $2 did not bring the menu back; the pane shows:
$(capture "$1")"
}

for shell in /bin/bash /bin/sh; do
    name=$(basename "$shell")
    start_menu "$name" SHELL="$shell" --
    for word in EXIT Exit exit; do leave_shell "$name" "$word"; done
    keys "$name" F10
    check_status "$name" 1
done

for shell in /bin/bash /bin/dash; do
    [ -x "$shell" ] || { fail "$shell is not installed"; continue; }
    name=$(basename "$shell")-err
    stderr_to=$work/$name.log start_menu "$name" SHELL="$shell" --
    leave_shell "$name" EXIT
    grep -q "not found" "$work/$name.log" && fail "$name: the shell took EXIT for a command: $(cat "$work/$name.log")"
    keys "$name" F10
    check_status "$name" 1
done
finish
