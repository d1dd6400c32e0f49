# The shell escape in a real terminal: "*" starts the user's shell with the
# hint to type EXIT, and EXIT, Exit and exit each bring the menu back, for
# bash and for sh.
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
finish
