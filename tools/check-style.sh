#!/usr/bin/env bash
# The style checks of CI, from the top of the tree:
#   bash tools/check-style.sh [BUILD]      check (BUILD: the build directory
#                                          with compile_commands.json; build)
#   bash tools/check-style.sh --apply      lay out every C++ source by
#                                          .clang-format and mark the tree
#                                          as laid out (tools/format-applied)
# The layout check (clang-format) runs once tools/format-applied exists: the
# commit that lays out the whole tree creates it. clang-tidy runs over src/
# with the checks of .clang-tidy; every finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."

sources() {
    git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
        'fuzz/*.cpp' 'fuzz/*.h'
}

if [ "${1:-}" = --apply ]; then
    sources | xargs clang-format -i
    touch tools/format-applied
    echo "check-style: laid out $(sources | wc -l) files; commit them with tools/format-applied"
    exit 0
fi

build=${1:-build}
status=0

if [ -f .clang-format ] && [ -f tools/format-applied ]; then
    echo "== clang-format --dry-run"
    sources | xargs clang-format --dry-run -Werror || status=1
else
    echo "== clang-format: skipped (the tree is not laid out yet; tools/check-style.sh --apply does it)"
fi

echo "== clang-tidy over src/"
if [ ! -f "$build/compile_commands.json" ]; then
    echo "check-style: no $build/compile_commands.json; build first (make test)" >&2
    exit 1
fi
# clang does not know GCC's Shift-JIS literals (-fexec-charset=CP932): the
# commands are read without it, so clang-tidy sees the UTF-8 build.
commands=$(mktemp -d)
trap 'rm -rf "$commands"' EXIT
sed 's/ -fexec-charset=CP932//g' "$build/compile_commands.json" >"$commands/compile_commands.json"
git ls-files -- 'src/*.cpp' |
    xargs -P "${JOBS:-$(nproc)}" -n 4 clang-tidy -p "$commands" --quiet 2>/dev/null || status=1

[ $status -eq 0 ] && echo "check-style: clean"
exit $status
