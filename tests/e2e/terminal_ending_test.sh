# The real binary in a real terminal: the screen is set up (Japanese shown
# although the locale is C), a child program gets the terminal and the screen
# comes back afterwards, and every way the program ends by itself gives the
# terminal back as it was.
source "$(dirname "$0")/terminal_lib.sh"
# A rebooter that records what it got, and a file that cannot be run.
add_programs() {
    printf '#!/bin/sh\nstty -g > %s/rebooter.stty\necho "$@" > %s/rebooter.args\necho "REBOOTING $1"\n' "$work" "$work" > "$work/a/REBOOT.SH"
    printf 'not a program\n' > "$work/a/BROKEN.EXE"
    chmod +x "$work/a/REBOOT.SH" "$work/a/BROKEN.EXE"
}
make_drive
printf '#!/bin/sh\nstty -g > %s/child.stty\necho CHILD-RAN\n' "$work" > "$work/child.sh"
chmod +x "$work/child.sh"

start_menu escape
wait_for_text escape "テスト構成" || fail "escape: the configuration's name is not shown"
wait_for_text escape "────" || fail "escape: no separator line"
# The title bar is reversed white, the slot letters yellow (bright or not).
screen=$(tm capture-pane -e -p -t escape)
grep -qE $'\e\\[7m(\e\\[[0-9;]*m)*  ＶEMRO' <<< "$screen" || fail "escape: the title bar is not reversed"
grep -qE $'\e\\[(33|93)mB' <<< "$screen" || fail "escape: the slot letter B is not yellow"
# A dialog drawn over the list and closed again leaves the list as it was.
before=$(tm capture-pane -p -t escape | sed -n 3,16p)
tm send-keys -t escape B
wait_for_text escape "Password" || fail "escape: no password dialog"
tm send-keys -t escape Escape
wait_for_no_text escape "Password" || fail "escape: the dialog did not close"
[ "$(tm capture-pane -p -t escape | sed -n 3,16p)" = "$before" ] || fail "escape: the list is not as before the dialog"
tm send-keys -t escape Escape
check_ended escape 1

start_menu quit
tm send-keys -t quit F10
check_ended quit 1

# The shell (f8) runs with the terminal in its normal state; afterwards the
# whole menu is drawn again.
start_menu shell SHELL="$work/child.sh" --
tm send-keys -t shell F8
for _ in $(seq 100); do [ -s "$work/child.stty" ] && break; sleep 0.1; done
[ -s "$work/child.stty" ] || fail "shell: the child did not run"
wait_for_text shell "ＶEMRO" || fail "shell: the menu did not come back after the child"
cmp -s "$work/shell.before" "$work/child.stty" || fail "shell: the child did not get the terminal's normal settings"
tm capture-pane -p -t shell | grep -q CHILD-RAN && fail "shell: the child's output is still on the menu screen"
tm send-keys -t shell Escape
check_ended shell 1

start_run usage -- '/?'
wait_for_text usage "Usage: VEMRO" || fail "usage: no usage text on the screen"
tm send-keys -t usage Enter
check_ended usage 1
# Standard error holds the usage text byte for byte, its bell first.
{
    printf '\aVEMRO.EXE v1.90  (09.01)'
    cat <<'USAGE'

Usage: VEMRO { /option... }
 option:
    D=[dirname(ｶﾚﾝﾄ)]   #データファイルパス名
    R=[filename(内蔵)]  #リブータプログラム名
    T=[0,1~1000(15)]    #自動実行時間(0=OFF)
    L                   #ログセーブする
    P=[0|(1)|2]         #パスワードモード
    M=[1~7(3)]          #マークカラー
    C=[1~7(7)]          #カーソルカラー
    W=[filename(内蔵)]  #警報プログラム名
    E=[filename]        #終了時実行付加プログラム名
    K                   #リターンキーのみを許可する
    S=[(0)|1|2]         #フリースペースモード
    A=[1~7(7)]          #スケジューラカラー
    F                   #高速起動ファイルを作成しない
    O                   #CONFIG.SYSをAUTO_RUN.BATに出力する
USAGE
} > "$work/usage.expected"
cmp -s "$work/usage.expected" "$work/usage.err" ||
    fail "usage: standard error differs: $(diff <(od -c "$work/usage.expected") <(od -c "$work/usage.err") | head -8)"

# A chosen configuration without a rebooter resets the processor: status 0.
start_menu reset
tm send-keys -t reset A
check_ended reset 0
[ -s "$work/a/AUTO_RUN.BAT" ] || fail "reset: no restart batch was written"

# A rebooter replaces VEMRO and finds the terminal in its normal state.
make_drive
add_programs
start_menu rebooter -- '/R=A:\REBOOT.SH'
tm send-keys -t rebooter A
check_ended rebooter 0
cmp -s "$work/rebooter.before" "$work/rebooter.stty" || fail "rebooter: it did not get the terminal's normal settings"
[ "$(cat "$work/rebooter.args" 2>/dev/null)" = "A:" ] || fail "rebooter: arguments $(cat "$work/rebooter.args" 2>/dev/null)"
# It prints on the screen the program left, in the free space under the
# separator marked R (30 rows: the separator at row 21, the cursor at 23).
screen=$(tm capture-pane -p -t rebooter)
sed -n 3p <<< "$screen" | grep -q "テスト構成" || fail "rebooter: the menu's screen is gone: $screen"
sed -n 21p <<< "$screen" | grep -q '─\[R\]─$' || fail "rebooter: no separator marked R at row 21: $screen"
[ "$(sed -n 23p <<< "$screen")" = "REBOOTING A:" ] || fail "rebooter: its output is not at row 23: $screen"

# A rebooter that cannot be started: the terminal is taken back, then the
# fatal error ends the program.
make_drive
add_programs
start_menu broken -- '/R=A:\BROKEN.EXE'
tm send-keys -t broken A
check_ended broken 1
grep -q "リブーターが実行できませんでした" "$work/broken.err" || fail "broken: standard error: $(cat "$work/broken.err")"
# After the message, one English line for the host: the R= value, where it
# was looked for and why it did not start.
grep -qF "vemro: fatal error 50: the rebooter (R=) \"A:\\BROKEN.EXE\" was found as $work/a/BROKEN.EXE but cannot be started: Exec format error" "$work/broken.err" ||
    fail "broken: no host line: $(cat "$work/broken.err")"
make_drive
start_menu missing PATH="$work/bin" -- '/R=NOREBOOT'
tm send-keys -t missing A
check_ended missing 1
grep -qF "vemro: fatal error 50: the rebooter (R=) \"NOREBOOT\" is not found: not A:\\NOREBOOT ($work/a/NOREBOOT), nor on PATH ($work/bin)" "$work/missing.err" ||
    fail "missing: no host line: $(cat "$work/missing.err")"

# A fatal error: no definition file.
rm -f "$work/a/VEMRO.DAT"
start_run fatal
check_ended fatal 1
grep -q "データファイルが見つかりませんでした" "$work/fatal.err" || fail "fatal: standard error: $(cat "$work/fatal.err")"

# The other fatal errors, each readable after the end with the terminal sane.
# fatal_case NAME MESSAGE: a drive prepared by the caller, configuration A chosen.
fatal_case() {
    local name=$1 message=$2
    start_menu "$name"
    tm send-keys -t "$name" A
    check_ended "$name" 1
    grep -q "$message" "$work/$name.err" || fail "$name: standard error: $(cat "$work/$name.err")"
}
make_drive
sjis_file "$work/a/VEMRO_A.TMP" 'left over\n'
fatal_case rename "ファイル名の変更が出来ませんでした"
make_drive
mkdir "$work/a/AUTO_RUN.BAT"
fatal_case create "ファイルが作成できませんでした"
make_drive
sjis_file "$work/a/VEMRO.DAT" '^DEF_START\n/T 0\n^DEF_END\n*テスト構成\n@LOAD=MISSING.SYS\n#\n&A\n*End of File\n'
fatal_case load "@LOAD=で指定されたファイルが見つかりませんでした"
make_drive
sjis_file "$work/a/VEMRO.DAT" '^DEF_START\n/T 0\n*テスト構成\n'
start_run block
check_ended block 1
grep -q "マクロが正しくありません" "$work/block.err" || fail "block: standard error: $(cat "$work/block.err")"
finish
