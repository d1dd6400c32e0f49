# Shared by the terminal end-to-end tests (sourced; $1 the vemro binary, $2
# the source tree). Each run of the program gets a tmux session of its own on
# a private server; its pane records `stty -g` before and after the run, the
# program's process id, exit status and standard error in files under the
# work directory.
set -u
binary=$(realpath "$1")
work=$(mktemp -d /tmp/vemro-e2e.XXXXXX)
socket=vemro-$$

tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
    tm kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

# sjis_file PATH TEXT: TEXT (UTF-8, \n line ends) as a Shift-JIS file with CR LF.
sjis_file() {
    mkdir -p "$(dirname "$1")"
    printf '%b' "$2" | iconv -f UTF-8 -t CP932 | sed 's/$/\r/' > "$1"
}

# A fresh drive A: with two configurations booting from A: (B with a
# password), and no count-down.
make_drive() {
    rm -rf "$work/a"
    sjis_file "$work/a/VEMRO.DAT" '^DEF_START\n/T 0\n^DEF_END\n*テスト構成\nFILES=20\n#\nECHO HI\n&A\n*保護構成\n$secret\nFILES=20\n&A\n'
    sjis_file "$work/a/IO.SYS" 'system\n'
    sjis_file "$work/a/CONFIG.SYS" 'FILES=10\n'
    sjis_file "$work/a/AUTOEXEC.BAT" 'ECHO OLD\n'
}

# start_run NAME [ENV=VALUE...] -- [ARGUMENTS...]: starts VEMRO in session
# NAME with LANG unset and the C locale, in a terminal of run_width x
# run_height (100 x 30 unless set).
start_run() {
    local name=$1
    shift
    local environment=() arguments=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do environment+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    arguments=("$@")
    {
        echo "ulimit -c 0"
        echo "stty -g > $work/$name.before"
        echo "cd $work/a"
        printf 'sh -c %q sh %q env -u LANG LC_ALL=C VEMRO_DRIVES=A=%q' \
            'echo $$ > "$1"; shift; exec "$@"' "$work/$name.pid" "$work/a"
        [ ${#environment[@]} -gt 0 ] && printf ' %q' "${environment[@]}"
        printf ' %q' "$binary"
        [ ${#arguments[@]} -gt 0 ] && printf ' %q' "${arguments[@]}"
        echo " 2> $work/$name.err"
        echo "echo \$? > $work/$name.status"
        echo "stty -g > $work/$name.after"
        echo "exec sleep 600"
    } > "$work/$name.run"
    tm new-session -d -s "$name" -x "${run_width:-100}" -y "${run_height:-30}" "bash $work/$name.run"
}

# wait_for_text NAME TEXT: true once the pane shows TEXT (about 10 s at most).
wait_for_text() {
    for _ in $(seq 100); do
        tm capture-pane -p -t "$1" 2>/dev/null | grep -qF -- "$2" && return 0
        sleep 0.1
    done
    return 1
}

# wait_for_no_text NAME TEXT: true once the pane no longer shows TEXT.
wait_for_no_text() {
    for _ in $(seq 100); do
        tm capture-pane -p -t "$1" 2>/dev/null | grep -qF -- "$2" || return 0
        sleep 0.1
    done
    return 1
}

# wait_for_row NAME ROW [--] REGEX: true once row ROW of the pane (from 1,
# trailing blanks cut) matches the extended REGEX.
wait_for_row() {
    local name=$1 row=$2
    shift 2
    [ "$1" = "--" ] && shift
    for _ in $(seq 100); do
        tm capture-pane -p -t "$name" 2>/dev/null | sed -n "${row}p" | grep -qE -- "$1" && return 0
        sleep 0.1
    done
    return 1
}

# wait_for_end NAME: true once the run has ended and the pane recorded it.
wait_for_end() {
    for _ in $(seq 100); do
        [ -s "$work/$1.after" ] && return 0
        sleep 0.1
    done
    return 1
}

# check_ended NAME STATUS: the run ended with STATUS and left the terminal
# as it found it: the same stty settings, the cursor shown, the normal screen,
# normal cursor keys.
check_ended() {
    local name=$1 status=$2
    if ! wait_for_end "$name"; then
        fail "$name: the program did not end"
        return
    fi
    [ "$(cat "$work/$name.status")" = "$status" ] || fail "$name: exit status $(cat "$work/$name.status"), not $status"
    cmp -s "$work/$name.before" "$work/$name.after" || fail "$name: stty settings changed"
    local state
    state=$(tm display-message -p -t "$name" '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}')
    [ "$state" = "0 1 0" ] || fail "$name: terminal state (alternate screen, cursor shown, cursor keys) is $state, not 0 1 0"
}

# start_menu NAME [ENV...] -- [ARGUMENTS...]: starts a run and waits for the
# menu's title bar.
start_menu() {
    local name=$1
    start_run "$@"
    wait_for_text "$name" "ＶEMRO" || fail "$name: no title bar; the pane shows: $(tm capture-pane -p -t "$name")"
}
