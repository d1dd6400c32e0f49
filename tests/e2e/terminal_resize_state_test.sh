# A resize redraws what is on screen; it starts no new pass. In each state
# (free-space modes 0, 1 and 2 chosen by TAB, a password dialog, the help
# viewer, data mode 1) the screen after the terminal grew from 25 to 32 rows
# equals the screen of the same keys typed at 32 rows from the start, and a
# terminal too small for a while shows its message, then the same screen.
source "$(dirname "$0")/terminal_lib.sh"
make_drive
# Calendar by default, so that each mode TAB gives differs from the options'.
sjis_file "$work/a/VEMRO.DAT" '^DEF_START\n/T 0\n/S 2\n^DEF_END\n*テスト構成\nFILES=20\n#\nECHO HI\n&A\n>>>\n一つ目の説明\n<<<\n*保護構成\n$secret\nFILES=20\n&A\n>>>\n二つ目の説明\n<<<\n'
sjis_file "$work/a/VEMRO_1.DAT" '^DEF_START\n/T 0\n/S 1\n^DEF_END\n*別モード構成\nFILES=20\n&A\n>>>\n別モードの説明\n<<<\n'
sjis_file "$work/a/VEMRO.HLP" 'ヘルプの一行目\nHELP LINE TWO\n'

# settled NAME: the pane once it stops changing, rows 2 on (row 1 holds the
# clock), with its colours.
settled() {
    local before now
    before=$(tm capture-pane -e -p -t "$1" | sed 1d)
    for _ in $(seq 50); do
        sleep 0.3
        now=$(tm capture-pane -e -p -t "$1" | sed 1d)
        [ "$now" = "$before" ] && break
        before=$now
    done
    printf '%s\n' "$now"
}

# same_state NAME TEXT KEYS...: KEYS in a 25-row terminal, which then grows
# to 32 rows, against KEYS in a 32-row terminal; TEXT shows once the keys
# acted.
same_state() {
    local name=$1 text=$2
    shift 2
    run_width=80 run_height=25 start_menu "$name-grown" --
    run_width=80 run_height=32 start_menu "$name-direct" --
    for run in grown direct; do
        tm send-keys -t "$name-$run" "$@"
        wait_for_text "$name-$run" "$text" || fail "$name-$run: the keys did not give \"$text\": $(tm capture-pane -p -t "$name-$run")"
    done
    settled "$name-grown" > /dev/null
    tm resize-window -t "$name-grown" -x 80 -y 32
    local grown direct
    grown=$(settled "$name-grown")
    direct=$(settled "$name-direct")
    [ "$grown" = "$direct" ] || fail "$name: the grown screen differs from the one drawn at 32 rows:
--- grown:
$(tm capture-pane -p -t "$name-grown")
--- at 32 rows:
$(tm capture-pane -p -t "$name-direct")"
    # Too small for a while: the message, then the same screen again.
    tm resize-window -t "$name-grown" -x 80 -y 20
    wait_for_text "$name-grown" "VEMRO needs at least" || fail "$name-grown: no message on a terminal too small"
    tm resize-window -t "$name-grown" -x 80 -y 32
    wait_for_no_text "$name-grown" "VEMRO needs at least" || fail "$name-grown: the message stayed"
    [ "$(settled "$name-grown")" = "$direct" ] || fail "$name: after the terminal was too small, the screen differs:
$(tm capture-pane -p -t "$name-grown")"
    for run in grown direct; do tm kill-session -t "$name-$run"; done
}

same_state mode0 '[*]' Right Tab
same_state mode1 '二つ目の説明' Right Tab Tab
same_state mode2 'KALN' Right Tab Tab Tab
same_state dialog 'XX' B a b
same_state help 'HELP LINE TWO' End
same_state data1 '別モードの説明' M-1
finish
