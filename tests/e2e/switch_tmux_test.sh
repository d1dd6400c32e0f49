# --switch X against the menu: choosing X in the menu (in tmux) and
# `vemro --switch X` leave the same files on the drive, byte for byte, and
# the same log line but for its time. A protected X asks its name and
# password on the terminal; three wrong passwords log "Caution!", write
# nothing and end with status 1, without the alarm; Ctrl-C at the password
# prompt leaves the terminal's echo on.
source "$(dirname "$0")/access_tools_lib.sh"

# The drives every run starts from, copied with their stamps (the
# fast-start file records the definition file's).
master=$work/master
mkdir -p "$master/a" "$master/b"
printf '%s\r\n' '^DEF_START' '/T 0' '/L ON' '^DEF_END' '*Plain' 'FILES=30' '#' 'PROMPT $P$G' '&A' \
    '*Guarded' 'FILES=20' '#' 'ECHO GUARDED' '&A' '$$secret:owner' '*End of File' > "$master/a/VEMRO.DAT"
printf 'DEVICE=HIMEM.SYS\r\n' > "$master/a/CONFIG.SYS"
printf 'ECHO BOOT\r\n' > "$master/a/AUTOEXEC.BAT"
: > "$master/a/IO.SYS"

fresh_drives() {
    rm -rf "$work/drives"
    cp -a "$master" "$work/drives"
}

# Every file of the drives with its bytes; the log's lines without their time.
drive_contents() {
    (cd "$work/drives" && find . -type f | LC_ALL=C sort | while read -r file; do
        echo "== $file"
        if [ "${file##*/}" = VEMRO.LOG ]; then sed -E 's/^.{24}//' "$file"; else cat "$file"; fi
    done)
}

# choose_in_menu NAME LETTER [NAME-KEYS PASSWORD-KEYS]: the letter in the menu.
choose_in_menu() {
    local name=$1 letter=$2
    fresh_drives
    start_demo "$name"
    wait_for "$name" "Plain" || fail "$name: no menu; the pane shows:
$(capture "$name")"
    keys "$name" "$letter"
    if [ $# -gt 2 ]; then
        wait_for "$name" "N a m e :" || fail "$name: no name prompt"
        keys "$name" -l "$3"
        keys "$name" Enter
        wait_for "$name" "Password:" || fail "$name: no password prompt"
        keys "$name" -l "$4"
        keys "$name" Enter
    fi
    check_status "$name" 0
    drive_contents > "$work/$name.files"
}

# switch_on_terminal NAME LETTER [NAME PASSWORD...]: --switch in a pane,
# answering its prompts.
switch_on_terminal() {
    local name=$1 letter=$2
    shift 2
    fresh_drives
    start_demo "$name" -- --switch "$letter"
    if [ $# -gt 0 ]; then
        wait_for "$name" "Name:" || fail "$name: no name prompt; the pane shows:
$(capture "$name")"
        keys "$name" -l "$1"
        keys "$name" Enter
        shift
        local attempt=0
        for password in "$@"; do
            attempt=$((attempt + 1))
            for _ in $(seq 100); do
                [ "$(capture "$name" | grep -c 'Password:')" -ge "$attempt" ] && break
                sleep 0.1
            done
            keys "$name" -l "$password"
            keys "$name" Enter
        done
    fi
}

choose_in_menu menu_plain a
switch_on_terminal switch_plain A
check_status switch_plain 0
drive_contents > "$work/switch_plain.files"
diff "$work/menu_plain.files" "$work/switch_plain.files" > "$work/plain.diff" ||
    fail "plain: --switch A and the menu's A differ:
$(cat "$work/plain.diff")"
grep -q "Regular\." "$work/switch_plain.files" || fail "plain: no log line"

choose_in_menu menu_guarded b owner secret
switch_on_terminal switch_guarded B owner secret
check_status switch_guarded 0
capture switch_guarded | grep -q secret && fail "guarded: the password was echoed"
drive_contents > "$work/switch_guarded.files"
diff "$work/menu_guarded.files" "$work/switch_guarded.files" > "$work/guarded.diff" ||
    fail "guarded: --switch B and the menu's B differ:
$(cat "$work/guarded.diff")"
grep -q "Regular\.  owner" "$work/switch_guarded.files" || fail "guarded: the log line lacks the name"

switch_on_terminal switch_refused B someone wrong1 wrong2 wrong3
check_status switch_refused 1
wait_for switch_refused "three wrong passwords" || fail "refused: not said; the pane shows:
$(capture switch_refused)"
grep -q "Caution!  someone" "$work/drives/a/VEMRO.LOG" || fail "refused: log is: $(cat "$work/drives/a/VEMRO.LOG" 2>/dev/null)"
[ -e "$work/drives/a/AUTO_RUN.BAT" ] && fail "refused: a restart batch was written"
cmp -s "$work/drives/a/CONFIG.SYS" "$master/a/CONFIG.SYS" || fail "refused: CONFIG.SYS changed"
capture switch_refused | grep -q "DENGER" && fail "refused: the alarm ran"

# Ctrl-C while the echo is off: the terminal echoes again afterwards.
fresh_drives
# (The pane's shell catches SIGINT itself, so that it lives on to read the settings.)
cat > "$work/sigint.run" <<RUN
trap 'true' INT
cd $work/drives/a && env VEMRO_DRIVES=A=$work/drives/a,B=$work/drives/b $binary --switch B
echo \$? > $work/sigint.status
stty -a > $work/sigint.stty
exec sleep 600
RUN
tm new-session -d -s sigint -x 80 -y 25 "bash $work/sigint.run"
wait_for sigint "Name:" || fail "sigint: no name prompt"
keys sigint -l owner
keys sigint Enter
wait_for sigint "Password:" || fail "sigint: no password prompt"
keys sigint C-c
wait_file "$work/sigint.stty" || fail "sigint: the program did not end"
[ "$(cat "$work/sigint.status" 2>/dev/null)" = 130 ] || fail "sigint: status $(cat "$work/sigint.status" 2>/dev/null)"
grep -qw -- "-echo" "$work/sigint.stty" && fail "sigint: the echo stayed off"
grep -qw -- "echo" "$work/sigint.stty" || fail "sigint: no echo setting read"
[ -e "$work/drives/a/AUTO_RUN.BAT" ] && fail "sigint: a restart batch was written"

finish
