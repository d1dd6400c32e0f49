# Keys through a real terminal: Alt with a digit is that digit with SHIFT
# held, which switches the data mode.
source "$(dirname "$0")/terminal_lib.sh"
make_drive
sjis_file "$work/a/VEMRO_1.DAT" '^DEF_START\n/T 0\n^DEF_END\n*別モード構成\nFILES=20\n&A\n'

start_menu mode
tm send-keys -t mode M-1
wait_for_text mode "別モード構成" || fail "mode: Alt-1 did not switch to data mode 1: $(tm capture-pane -p -t mode)"
tm send-keys -t mode Escape
check_ended mode 1
finish
