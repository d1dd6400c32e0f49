#!/bin/bash
# make install into a scratch DESTDIR: the installed program runs, every
# manual page renders with man -l without a warning, the documents, the
# editor wrapper and the demo tree (Shift-JIS, with its tools executable) are
# in place, no folder is empty, and the installed demo makes its scratch
# folder under TMPDIR; then make uninstall takes every one of them away again.
# make install and make uninstall run as root (as far as the package check
# can tell) with a package "missing": they install no package.
# Usage: install_test.sh VEMRO_BINARY SOURCE_DIR
set -u
build=$(dirname "$(realpath "$1")")
source_dir=$(realpath "$2")
source "$source_dir/tests/e2e/e2e_common.sh"
dest=$(mktemp -d "${TMPDIR:-/tmp}/vemro-install.XXXXXX")
trap 'rm -rf "$dest" "$dest.man-err" "$dest.fake"' EXIT
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
unset VEMRO_NO_PACKAGE_CHECK

# The package check's view of the machine: root, with apt-get at hand, and
# every package reported missing; apt-get only records that it was called.
fake=$dest.fake
mkdir -p "$fake"
printf '#!/bin/sh\necho 0\n' > "$fake/id"
printf '#!/bin/sh\necho "deinstall ok config-files"\n' > "$fake/dpkg-query"
printf '#!/bin/sh\necho "apt-get $*" >> "%s/apt-get.calls"\n' "$fake" > "$fake/apt-get"
chmod +x "$fake/id" "$fake/dpkg-query" "$fake/apt-get"
PATH=$fake:$PATH bash "$source_dir/tools/ensure-packages.sh" build > /dev/null 2>&1
[ -s "$fake/apt-get.calls" ] || fail "the package check did not take the fake machine for root with packages missing"
rm -f "$fake/apt-get.calls"

PATH=$fake:$PATH make -s -C "$source_dir" install BUILD="$build" PREFIX="$prefix" DESTDIR="$dest" > "$dest.log" 2>&1 ||
    { cat "$dest.log"; rm -f "$dest.log"; fail "make install failed"; finish; }
rm -f "$dest.log"
[ -e "$fake/apt-get.calls" ] && fail "make install ran: $(cat "$fake/apt-get.calls")"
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

for page in man1/vemro.1 man1/sjisedit.1 man5/vemro.dat.5; do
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
cmp -s "$source_dir/docs/manual.md" "$root/share/doc/vemro/docs/manual.md" || fail "the manual is not installed"
demo=$root/share/vemro/demo
iconv -f CP932 -t UTF-8 "$demo/a/VEMRO.DAT" 2>/dev/null | grep -q $'^\\*MS-DOS 標準構成\r$' ||
    fail "the demo's VEMRO.DAT is not the Shift-JIS CR LF file"
for tool in a/TOOLS/SJISEDIT a/TOOLS/KALN a/TOOLS/REBOOT run.sh; do
    [ -x "$demo/$tool" ] || fail "demo $tool is not installed executable"
done
[ -f "$root/share/doc/vemro/demo/README.md" ] || fail "the demo's README is not installed"
[ -z "$(find "$root/share/vemro" -iname 'README*')" ] || fail "a README outside share/doc"
empty=$(find "$dest" -type d -empty)
[ -z "$empty" ] || fail "empty folders installed: $empty"

# The installed demo, skipped at once (SHIFT held), copies the tree under TMPDIR.
mkdir "$dest/tmp"
output=$(TMPDIR=$dest/tmp VEMRO_SHIFT=1 bash "$demo/run.sh" "$root/bin/vemro" "$demo" 2>&1 < /dev/null)
scratch=$(find "$dest/tmp" -mindepth 1 -maxdepth 1 -name 'vemro-demo.*')
[ -n "$scratch" ] && [ -f "$scratch/a/VEMRO.DAT" ] && [[ $output == *"skipped (SHIFT held at start)"*"$scratch"* ]] ||
    fail "the installed demo did not run in a scratch folder under TMPDIR: $output"
rm -rf "$dest/tmp"

PATH=$fake:$PATH make -s -C "$source_dir" uninstall BUILD="$build" PREFIX="$prefix" DESTDIR="$dest" > /dev/null 2>&1 ||
    fail "make uninstall failed"
[ -e "$fake/apt-get.calls" ] && fail "make uninstall ran: $(cat "$fake/apt-get.calls")"
left=$(find "$dest" -type f)
[ -z "$left" ] || fail "make uninstall left: $left"
[ -e "$root/share/vemro" ] && fail "make uninstall left share/vemro"
finish
