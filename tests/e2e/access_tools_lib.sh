# Shared by the access and side-tool terminal tests (sourced; $1 the vemro
# binary, $2 the source tree): the demo drive tree generated into a scratch
# folder, one tmux server on a private socket, and bounded polling of the pane.
set -u
binary=$(realpath "$1")
source_tree=$(realpath "$2")
work=$(mktemp -d /tmp/vemro-e2e-at.XXXXXX)
socket=vemro-$$

tm() { tmux -u -L "$socket" -f /dev/null "$@"; }

# Ends what this script started: the program of each run by its recorded
# process id, then the private tmux server.
cleanup() {
    for pid_file in "$work"/*.pid; do
        [ -s "$pid_file" ] && kill "$(cat "$pid_file")" 2>/dev/null
    done
    tm kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

# fresh_demo: the demo drives, Shift-JIS with CR LF, under $work/drives.
fresh_demo() {
    rm -rf "$work/drives"
    bash "$source_tree/demo/generate.sh" "$source_tree/demo" "$work/drives"
}

# start_demo NAME [ENV=VALUE...] -- [ARGUMENTS...]: VEMRO on the demo drives
# in an 80 x 25 pane of session NAME. The pane records the program's process
# id and exit status, and stays open for capture. With stderr_to set, the
# program's standard error goes to that file; with marker set, the pane
# prints that line before the program starts.
start_demo() {
    local name=$1
    shift
    local environment=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do environment+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    {
        echo "cd $work/drives/a"
        [ -n "${marker:-}" ] && printf 'echo %q\n' "$marker"
        printf 'sh -c %q sh %q env VEMRO_DRIVES=A=%q,B=%q' 'echo $$ > "$1"; shift; exec "$@"' \
            "$work/$name.pid" "$work/drives/a" "$work/drives/b"
        [ ${#environment[@]} -gt 0 ] && printf ' %q' "${environment[@]}"
        printf ' %q' "$binary" "$@"
        [ -n "${stderr_to:-}" ] && printf ' 2> %q' "$stderr_to"
        echo
        echo "echo \$? > $work/$name.status"
        echo "rm -f $work/$name.pid"
        echo "exec sleep 600"
    } > "$work/$name.run"
    tm new-session -d -s "$name" -x 80 -y 25 "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=screen bash $work/$name.run"
}

capture() { tm capture-pane -p -t "$1" 2>/dev/null; }
keys() { local name=$1; shift; tm send-keys -t "$name" "$@"; }

# wait_for NAME TEXT: true once the pane shows TEXT (about 10 s at most).
wait_for() {
    for _ in $(seq 100); do
        capture "$1" | grep -qF -- "$2" && return 0
        sleep 0.1
    done
    return 1
}

# wait_gone NAME TEXT: true once the pane no longer shows TEXT.
wait_gone() {
    for _ in $(seq 100); do
        capture "$1" | grep -qF -- "$2" || return 0
        sleep 0.1
    done
    return 1
}

# wait_file PATH: true once PATH exists and is not empty.
wait_file() {
    for _ in $(seq 100); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# check_status NAME STATUS: the run ended with STATUS.
check_status() {
    if ! wait_file "$work/$1.status"; then
        fail "$1: the program did not end"
        return
    fi
    [ "$(cat "$work/$1.status")" = "$2" ] || fail "$1: exit status $(cat "$work/$1.status"), not $2"
}

# The menu is up once the title bar and the first configuration are drawn.
start_menu() {
    local name=$1
    start_demo "$@"
    wait_for "$name" "MS-DOS 標準構成" || fail "$name: no menu; the pane shows:
$(capture "$name")"
}
