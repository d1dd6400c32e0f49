#!/bin/bash
# make install into a scratch DESTDIR: the installed program runs, both manual
# pages render with man -l without a warning, the manual, the editor wrapper
# and the demo tree (Shift-JIS, with its tools executable) are in place; then
# make uninstall takes every one of them away again.
# Usage: install_test.sh VEMRO_BINARY SOURCE_DIR
set -u
build=$(dirname "$(realpath "$1")")
source_dir=$(realpath "$2")
source "$source_dir/tests/e2e/e2e_common.sh"
dest=$(mktemp -d /tmp/vemro-install.XXXXXX)
trap 'rm -rf "$dest" "$dest.man-err"' EXIT
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
export VEMRO_NO_PACKAGE_CHECK=1

make -s -C "$source_dir" install BUILD="$build" PREFIX="$prefix" DESTDIR="$dest" > "$dest.log" 2>&1 ||
    { cat "$dest.log"; rm -f "$dest.log"; fail "make install failed"; finish; }
rm -f "$dest.log"
root=$dest$prefix

# The program: SHIFT held skips it with its message, before any terminal use.
output=$(VEMRO_SHIFT=1 "$root/bin/vemro" 2>&1 < /dev/null)
status=$?
[ "$status" -eq 1 ] && [ "$output" = "VEMRO Pass..." ] || fail "installed vemro: status $status, said: $output"
# --version, required once the program's sources know it.
if grep -rqF -- '"--version"' "$source_dir/src"; then
    output=$("$root/bin/vemro" --version 2>&1 < /dev/null)
    status=$?
    [ "$status" -eq 0 ] && [[ $output == "vemro "?* ]] || fail "installed vemro --version: status $status, said: $output"
fi

for page in man1/vemro.1 man5/vemro.dat.5; do
    file=$root/share/man/$page
    if [ ! -f "$file" ]; then
        fail "$page is not installed"
        continue
    fi
    rendered=$(MANWIDTH=80 man -l "$file" 2> "$dest.man-err")
    [ $? -eq 0 ] && [ ! -s "$dest.man-err" ] || fail "man -l $page: $(cat "$dest.man-err")"
    grep -q "^NAME" <<< "$rendered" || fail "man -l $page: no NAME section in $rendered"
done

[ -x "$root/bin/sjisedit" ] || fail "the editor wrapper is not installed"
[ -f "$root/share/doc/vemro/README.md" ] || fail "README.md is not installed"
if [ -f "$source_dir/docs/manual.md" ]; then
    cmp -s "$source_dir/docs/manual.md" "$root/share/doc/vemro/manual.md" || fail "the manual is not installed"
fi
demo=$root/share/vemro/demo
iconv -f CP932 -t UTF-8 "$demo/a/VEMRO.DAT" 2>/dev/null | grep -q $'^\\*MS-DOS 標準構成\r$' ||
    fail "the demo's VEMRO.DAT is not the Shift-JIS CR LF file"
for tool in a/TOOLS/SJISEDIT a/TOOLS/KALN a/TOOLS/REBOOT run.sh; do
    [ -x "$demo/$tool" ] || fail "demo $tool is not installed executable"
done
[ -f "$demo/README.md" ] || fail "the demo's README is not installed"

make -s -C "$source_dir" uninstall BUILD="$build" PREFIX="$prefix" DESTDIR="$dest" > /dev/null 2>&1 ||
    fail "make uninstall failed"
left=$(find "$dest" -type f)
[ -z "$left" ] || fail "make uninstall left: $left"
[ -e "$root/share/vemro" ] && fail "make uninstall left share/vemro"
finish
