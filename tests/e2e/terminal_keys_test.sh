# Keys through a real terminal: Alt with a digit is that digit with SHIFT
# held, which switches the data mode; bytes that are no key change nothing;
# ESC right before another key is still ESC; Ctrl-Z suspends the menu.
source "$(dirname "$0")/terminal_lib.sh"
make_drive
sjis_file "$work/a/VEMRO_1.DAT" '^DEF_START\n/T 0\n^DEF_END\n*別モード構成\nFILES=20\n&A\n'

start_menu mode
tm send-keys -t mode M-1
wait_for_text mode "別モード構成" || fail "mode: Alt-1 did not switch to data mode 1: $(tm capture-pane -p -t mode)"
tm send-keys -t mode Escape
check_ended mode 1

# Ctrl-Space sends NUL, which is no key: the keys after it still act (Right
# stops the count-down).
start_menu nul -- /T=60
wait_for_row nul 1 '[0-9]$' || fail "nul: the count-down does not count: $(tm capture-pane -p -t nul | head -1)"
tm send-keys -t nul C-Space
tm send-keys -t nul Right
wait_for_row nul 1 -- '--$' || fail "nul: Right after Ctrl-Space did not act: $(tm capture-pane -p -t nul | head -1)"
tm send-keys -t nul Escape
check_ended nul 1

# ESC and a letter in one burst: ESC ends the menu.
start_menu burst
tm send-keys -t burst Escape x
check_ended burst 1

# Ctrl-Z in the menu under an interactive shell: the shell gets the terminal
# back, `fg` brings the menu back drawn anew.
tm new-session -d -s suspend -x 100 -y 30 "env -i PATH=$PATH HOME=$work TERM=screen bash --norc --noprofile -i"
tm send-keys -t suspend "cd $work/a && VEMRO_DRIVES=A=$work/a $binary" Enter
wait_for_text suspend "ＶEMRO" || fail "suspend: no menu: $(tm capture-pane -p -t suspend)"
shell_pid=$(tm display-message -p -t suspend '#{pane_pid}')
vemro_pid=$(tr -d " " < "/proc/$shell_pid/task/$shell_pid/children")
tm send-keys -t suspend C-z
wait_for_text suspend "Stopped" || fail "suspend: Ctrl-Z did not stop the program: $(tm capture-pane -p -t suspend)"
[ "$(tm display-message -p -t suspend '#{alternate_on} #{cursor_flag}')" = "0 1" ] ||
    fail "suspend: the shell did not get the normal screen back"
wait_for_no_text suspend "ＶEMRO" || fail "suspend: the menu is still shown"
tm send-keys -t suspend "fg" Enter
wait_for_text suspend "ＶEMRO" && wait_for_text suspend "テスト構成" ||
    fail "suspend: fg did not draw the menu again: $(tm capture-pane -p -t suspend)"
tm send-keys -t suspend Escape
for _ in $(seq 100); do [ -e "/proc/$vemro_pid" ] || break; sleep 0.1; done
tm send-keys -t suspend "echo ended \$? > $work/suspend.status" Enter
for _ in $(seq 100); do [ -s "$work/suspend.status" ] && break; sleep 0.1; done
[ "$(cat "$work/suspend.status" 2>/dev/null)" = "ended 1" ] || fail "suspend: the menu did not end with status 1 after fg: $(cat "$work/suspend.status" 2>/dev/null), pid $vemro_pid"
finish
