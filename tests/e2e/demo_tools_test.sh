#!/bin/bash
# The demo's own tools end to end, through demo/run.sh in a real terminal:
# the editor key opens VEMRO.DAT readable through A:\TOOLS\SJISEDIT and a
# saved change shows at the next pass; f9 (KALN) changes a day's text in the
# week view; the rebooter boots the chosen configuration in dosbox and prints
# the restart batch and the files brought back; the summary line after ESC,
# after a switch and after a fatal error.
# Usage: demo_tools_test.sh VEMRO_BINARY SOURCE_DIR
set -uo pipefail
binary=$(realpath "$1")
source_dir=$(realpath "$2")
tree=$(dirname "$binary")/demo
demo_script=$source_dir/demo/run.sh
. "$source_dir/tests/e2e/menu_tmux.sh"
. "$source_dir/tests/e2e/e2e_common.sh"
work=$(mktemp -d /tmp/vemro-e2e-demo.XXXXXX)
trap 'stop_tmux; rm -rf "$work"' EXIT

for tool in tmux faketime dosbox iconv; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
[ -f "$tree/a/TOOLS/SJISEDIT" ] || { echo "FAIL: no demo tree at $tree"; exit 1; }

# The user's editor, scripted: shows the line it was opened at, changes it
# (a configuration's name, or a day's text in a schedule file), and waits
# for Enter as an editor waits for its user.
cat > "$work/editor" <<'EDITOR'
#!/bin/bash
line=${1#+}
echo "EDITOR AT $line: $(sed -n "${line}p" "$2")"
sed -i -e "${line}s/標準構成/変更済み構成/" -e "${line}s/^\([0-9][0-9][0-9]\) \$/\1 歯医者の予約/" "$2"
read -r _
EDITOR
chmod +x "$work/editor"
# ASan (the sanitizer build) accepts faketime loaded before it.
export demo_environment="EDITOR=$work/editor ASAN_OPTIONS=verify_asan_link_order=0"
summary="the files written are in $work/drives"
sjis_of() { iconv -f CP932 -t UTF-8 "$1" | tr -d '\r'; }

# A copy of the demo tree whose files are old: the fast-start file is
# current while the definition file keeps its stamp (to two seconds), so a
# change must give it a new one.
cp -a "$tree" "$work/tree"
touch -d 2000-01-01 "$work/tree"/a/* "$work/tree"/b/*
tree=$work/tree

# At a fixed date (Thursday 10 December 1992: the week view stays in the
# month, so KALN runs once).
demo_prefix="faketime 1992-12-10\ 10:00:00" start_demo /T=0
wait_for "A:MS-DOS 標準構成" || fail "no menu"

# "\" (EDIT): the definition file in the editor, Japanese readable, at the
# configuration's line; the saved change shows at the next pass and is
# Shift-JIS with CR LF on the drive.
keys -l '\'
wait_for "EDITOR AT 16: *MS-DOS 標準構成" || fail "editor: not opened readable at A's line"
keys Enter
wait_for "A:MS-DOS 変更済み構成" || fail "editor: the change does not show at the next pass"
grep -qa $'^\\*MS-DOS 変更済み構成\r$' <(iconv -f CP932 -t UTF-8 "$work/drives/a/VEMRO.DAT") ||
    fail "editor: VEMRO.DAT is not the changed Shift-JIS file"

# f9 in the calendar (TAB): KALN on December's schedule file at the 10th;
# the day's text shows in the week view once the calendar is shown again.
keys Tab
wait_for "10(木)" || fail "kaln: no week view"
keys F9
wait_for "EDITOR AT 10: 107 " || fail "kaln: the schedule file was not opened at the 10th"
keys Enter
wait_for "[C]" || fail "kaln: the menu did not come back"
keys Tab
wait_for "10(木) 歯医者の予約" || fail "kaln: the week view does not show the day's new text"
[ "$(sjis_of "$work/drives/a/VEMS1992.12" | sed -n 10p)" = "107 歯医者の予約" ] ||
    fail "kaln: the schedule file's 10th line is $(sjis_of "$work/drives/a/VEMS1992.12" | sed -n 10p)"

# ESC: the summary names QUIT and the scratch folder; no error status.
keys Escape
wait_for "vemro demo: QUIT (ESC or f10); $summary" || fail "quit: no summary"
wait_for "vemro ended: status 0" || fail "quit: not status 0"

# A switch of configuration A: the rebooter shows the boot's files, boots
# the drive in dosbox and shows what came back; then the summary.
start_demo /T=0
wait_for "A:MS-DOS 標準構成" || fail "switch: no menu"
keys A
for text in "REBOOT: restart from drive A:" "the restart batch AUTO_RUN.BAT, which the boot runs:" \
        "REN VEMRO_A.TMP AUTOEXEC.BAT" "PATH A:\\DOS;A:\\BIN" "REBOOT: booting drive A: in dosbox" \
        "AUTOEXEC.BAT brought back from VEMRO_A.TMP:" "CONFIG.SYS brought back from VEMRO_C.TMP:" \
        "vemro demo: switch of configuration A (the rebooter A:\\TOOLS\\REBOOT ran); $summary"; do
    wait_for "$text" || fail "switch: not shown: $text"
done
wait_for "vemro ended: status 0" || fail "switch: not status 0"
cmp -s "$work/drives/a/AUTOEXEC.BAT" "$tree/a/AUTOEXEC.BAT" || fail "switch: AUTOEXEC.BAT is not the one from before"
cmp -s "$work/drives/a/CONFIG.SYS" "$tree/a/CONFIG.SYS" || fail "switch: CONFIG.SYS is not the one from before"

# Without dosbox the rebooter says what it would have booted: a PATH that
# has every tool it uses but dosbox.
mkdir -p "$work/no-dosbox" "$work/switched"
for tool in bash iconv sed tail tr ls grep mktemp comm sort; do ln -s "$(command -v "$tool")" "$work/no-dosbox/"; done
cp "$tree/a/AUTOEXEC.BAT" "$work/switched/VEMRO_A.TMP"
printf 'FILES=30\r\n' > "$work/switched/CONFIG.SYS"
printf 'ECHO OFF\r\nAUTO_RUN.BAT\r\n' > "$work/switched/AUTOEXEC.BAT"
printf 'REN VEMRO_A.TMP AUTOEXEC.BAT\r\n' > "$work/switched/AUTO_RUN.BAT"
output=$(cd "$work/switched" && env -i PATH="$work/no-dosbox" VEMRO_DRIVES="A=$work/switched" \
    "$work/no-dosbox/bash" "$tree/a/TOOLS/REBOOT" A: 2>&1)
for text in "dosbox is not installed" "REN VEMRO_A.TMP AUTOEXEC.BAT" "The files stay as VEMRO wrote them."; do
    grep -qF "$text" <<< "$output" || fail "no dosbox: not said: $text; said: $output"
done
[ -f "$work/switched/VEMRO_A.TMP" ] || fail "no dosbox: the files were touched"

# A fatal error (no definition file): the summary gives its message.
cp -r "$tree" "$work/broken"
rm "$work/broken/a/VEMRO.DAT"
tree=$work/broken start_demo
wait_for "vemro demo: ended by fatal error: データファイルが見つかりませんでした。(1)" || fail "fatal: no summary"
wait_for "vemro ended: status 1" || fail "fatal: not status 1"

finish
