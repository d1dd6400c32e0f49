# Shared helpers of the menu's terminal tests and benchmark: the demo in a
# tmux server on a private socket, and bounded polling of the pane.
# Expects: binary, tree (the generated demo tree), work (a scratch folder).

socket=vemro-$$
tmux_run() { tmux -u -L "$socket" -f /dev/null "$@"; }
# Ends the private server and waits (a bounded while) until its socket is
# gone, so that a new server can start on it.
stop_tmux() {
    tmux_run kill-server 2>/dev/null || true
    for _ in $(seq 50); do
        [ -S "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket" ] || return 0
        sleep 0.1
    done
}

# Starts the demo (demo/run.sh) in an 80 x 25 pane. The pane's shell runs it
# (the program's process id goes to $work/pid), then records the exit status
# and whether the terminal settings came back unchanged, and stays open for
# capture. $demo_prefix, when set, is a command put in front (faketime).
start_demo() {
    rm -rf "$work/drives" "$work/pid"
    mkdir -p "$work/drives"
    cat > "$work/pane.sh" <<PANE
before=\$(stty -g)
VEMRO_DEMO_SCRATCH=$work/drives VEMRO_DEMO_PID_FILE=$work/pid ${demo_prefix:-} bash $demo_script $binary $tree "\$@"
status=\$?
after=\$(stty -g)
if [ "\$before" = "\$after" ]; then same=yes; else same=no; fi
echo "vemro ended: status \$status, terminal same: \$same"
sleep 600
PANE
    stop_tmux
    tmux_run new-session -d -s menu -x 80 -y 25 \
        "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=screen ${demo_environment:-} bash $work/pane.sh $*"
}

# The pane, lines wrapped at the right edge joined.
capture() { tmux_run capture-pane -p -J -t menu; }

# Waits up to about 10 s for the pane to show a text; prints the pane on failure.
wait_for() {
    local text=$1
    for _ in $(seq 100); do
        if capture | grep -qF -- "$text"; then return 0; fi
        sleep 0.1
    done
    echo "timed out waiting for: $text" >&2
    capture >&2
    return 1
}

# Waits for a text to go away, likewise.
wait_gone() {
    local text=$1
    for _ in $(seq 100); do
        if ! capture | grep -qF -- "$text"; then return 0; fi
        sleep 0.1
    done
    echo "still shown: $text" >&2
    capture >&2
    return 1
}

keys() { tmux_run send-keys -t menu "$@"; }
