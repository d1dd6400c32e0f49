# Keys through a real terminal: Alt with a digit is that digit with SHIFT
# held, which switches the data mode; bytes that are no key change nothing;
# ESC right before another key is still ESC; Ctrl-Z suspends the menu; a
# burst of keys larger than the key queue loses none.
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
# Bursts far larger than the key queue (64 keys): 200 Right arrows sent at
# once, and a paste of 500 keys, each ending where every key counted. 26
# configurations, each with its description shown in free-space mode 1.
list=''
for letter in {A..Z}; do list+="*構成$letter\\nFILES=20\\n&A\\n>>>\\nDESC-$letter\\n<<<\\n"; done
sjis_file "$work/a/VEMRO.DAT" "^DEF_START\\n/T 0\\n/S 1\\n^DEF_END\\n$list*End of File\\n"
# settled_on NAME TEXT: once the pane stops changing (the burst is
# processed), it shows TEXT.
settled_on() {
    # The keys of a burst may reach the program in several reads under load:
    # wait until the screen shows the text and has stopped changing.
    local before now
    before=$(tm capture-pane -p -t "$1")
    for _ in $(seq 60); do
        sleep 0.5
        now=$(tm capture-pane -p -t "$1")
        [ "$now" = "$before" ] && grep -qF -- "$2" <<< "$now" && return 0
        before=$now
    done
    return 1
}
start_menu burst26
wait_for_text burst26 "DESC-A" || fail "burst26: no description of A: $(tm capture-pane -p -t burst26)"
# 200 mod 26 = 18: slot S.
tm send-keys -t burst26 $(for _ in $(seq 200); do printf 'Right '; done)
settled_on burst26 "DESC-S" || fail "burst26: 200 Right arrows did not end on S: $(tm capture-pane -p -t burst26)"
# 500 keys "6" (right) and "4" (left) pasted: 400 right and 100 left, 300
# steps from S (18): (18 + 300) mod 26 = 6, slot G.
tm set-buffer "$(for _ in $(seq 100); do printf '66664'; done)"
tm paste-buffer -t burst26
settled_on burst26 "DESC-G" || fail "burst26: a paste of 500 keys did not end on G: $(tm capture-pane -p -t burst26)"
tm send-keys -t burst26 Escape
check_ended burst26 1
finish
