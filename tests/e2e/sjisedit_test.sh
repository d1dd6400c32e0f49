#!/bin/bash
# The editor wrapper tools/sjisedit on real files, with scripted editors: the
# editor sees readable UTF-8 at the line asked for; a change goes back as
# Shift-JIS with CR LF; no change leaves the file's bytes alone; text that
# Shift-JIS cannot hold, and a file that is not Shift-JIS, are refused with
# the reason and the file untouched. Usage: sjisedit_test.sh VEMRO_BINARY SOURCE_DIR
set -u
source_dir=$(realpath "$2")
sjisedit=$source_dir/tools/sjisedit
work=$(mktemp -d /tmp/vemro-sjisedit.XXXXXX)
trap 'rm -rf "$work"' EXIT
source "$source_dir/tests/e2e/e2e_common.sh"

sjis() { printf '%b' "$1" | iconv -f UTF-8 -t CP932 | perl -pe 's/\n/\r\n/'; }
file=$work/VEMRO.DAT
original() { sjis '^DEF_START\n/T 30\n^DEF_END\n*標準構成\nFILES=30\n' > "$file"; cp "$file" "$work/kept"; }

# An editor that records its arguments and the file as it saw it, then runs
# a sed script on it (given in SED_SCRIPT; none: no change).
cat > "$work/editor" <<'EDITOR'
#!/bin/sh
for file; do :; done
echo "$* " | sed "s|$file |$(basename "$file")|" > "$RECORD"
cat "$file" > "$RECORD.seen"
[ -n "${SED_SCRIPT:-}" ] && sed -i "$SED_SCRIPT" "$file"
exit 0
EDITOR
chmod +x "$work/editor"
export EDITOR=$work/editor RECORD=$work/record
unset VISUAL

# No change: the editor saw UTF-8 with LF at line 4, the file is as it was.
original
SED_SCRIPT= "$sjisedit" +4 "$file" < /dev/null || fail "unchanged: exit status $?"
[ "$(cat "$work/record")" = "+4 VEMRO.DAT" ] || fail "unchanged: the editor got $(cat "$work/record")"
[ "$(sed -n 4p "$work/record.seen")" = "*標準構成" ] || fail "unchanged: the editor saw $(sed -n 4p "$work/record.seen" | od -c | head -2)"
grep -q $'\r' "$work/record.seen" && fail "unchanged: the editor saw CR"
cmp -s "$file" "$work/kept" || fail "unchanged: the file changed"

# A change: Japanese text in, Shift-JIS with CR LF out, other lines as they were.
original
SED_SCRIPT='s/標準構成/変更した構成/' "$sjisedit" +4 "$file" < /dev/null || fail "change: exit status $?"
expected=$work/expected
sjis '^DEF_START\n/T 30\n^DEF_END\n*変更した構成\nFILES=30\n' > "$expected"
cmp -s "$file" "$expected" || fail "change: the file is $(od -c "$file" | head -4)"
ls "$work" | grep -q sjisedit-new && fail "change: a temporary file was left"

# A last line without a line end keeps having none.
printf 'A\r\nB' > "$file"
SED_SCRIPT='s/A/C/' "$sjisedit" "$file" < /dev/null || fail "no last line end: exit status $?"
[ "$(od -An -c "$file" | tr -s ' ')" = " C \r \n B" ] || fail "no last line end: $(od -An -c "$file")"

# A character Shift-JIS cannot hold (an emoji, a Hangul syllable): refused
# with the line, the file untouched, the edited copy kept.
for character in '😀' '한'; do
    original
    SED_SCRIPT="s/FILES=30/FILES=30 $character/" "$sjisedit" +5 "$file" < /dev/null 2> "$work/error"
    status=$?
    [ "$status" -ne 0 ] || fail "refused $character: exit status 0"
    cmp -s "$file" "$work/kept" || fail "refused $character: the file changed"
    grep -q "line 5 holds a character that Shift-JIS cannot hold" "$work/error" || fail "refused $character: said $(cat "$work/error")"
    kept=$(grep -o "kept in .*" "$work/error" | cut -d' ' -f3)
    [ -f "$kept" ] && grep -q "$character" "$kept" || fail "refused $character: the edit is not kept ($kept)"
    rm -rf "$(dirname "$kept")"
done

# A file saved as UTF-8 is not Shift-JIS: not opened, not changed.
printf '*標準構成\r\n' > "$file"
printf '*kept\r\n' > "$work/record"
cp "$file" "$work/kept"
"$sjisedit" "$file" < /dev/null 2> "$work/error" && fail "UTF-8 file: exit status 0"
grep -q "is not Shift-JIS text (line 1); not opened" "$work/error" || fail "UTF-8 file: said $(cat "$work/error")"
[ "$(cat "$work/record")" = $'*kept\r' ] || fail "UTF-8 file: the editor ran"
cmp -s "$file" "$work/kept" || fail "UTF-8 file: the file changed"

finish
