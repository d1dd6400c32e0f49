#!/bin/bash
# The documents where the install puts them: every link and picture of each
# installed Markdown file (README.md, the manual, the demo's README) leads to
# a file of the installed tree, and the manual that `vemro --help` names is
# there.
# Usage: installed_links_test.sh VEMRO_BINARY SOURCE_DIR
set -u
build=$(dirname "$(realpath "$1")")
source_dir=$(realpath "$2")
source "$source_dir/tests/e2e/e2e_common.sh"
dest=$(mktemp -d "${TMPDIR:-/tmp}/vemro-installed-docs.XXXXXX")
trap 'rm -rf "$dest"' EXIT

DESTDIR=$dest cmake --install "$build" > "$dest.log" 2>&1 || { cat "$dest.log"; rm -f "$dest.log"; fail "cmake --install failed"; finish; }
rm -f "$dest.log"
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")

mapfile -t documents < <(find "$dest" -name '*.md' | sort)
[ "${#documents[@]}" -ge 3 ] || fail "installed Markdown files: ${documents[*]}"
[ -f "$dest$prefix/share/doc/vemro/README.md" ] || fail "README.md is not in share/doc/vemro"
output=$(python3 "$source_dir/tests/docs/markdown_links.py" "${documents[@]}") || fail "broken links: $output"

manual=$("$dest$prefix/bin/vemro" --help < /dev/null | sed -n 's/^Manual: \([^;]*\);.*/\1/p')
[[ $manual == "$prefix/"* ]] || fail "--help names the manual as '$manual', not under $prefix"
cmp -s "$dest$manual" "$source_dir/docs/manual.md" || fail "--help names $manual, which the install does not hold"
finish
