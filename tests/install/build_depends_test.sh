#!/bin/bash
# The Debian package's build dependencies keep up with the tree: every
# package of tools/debian-packages for the build and the tests is in
# Build-Depends of debian/control, or on its line of the packages the
# package build does not need (build-essential, the terminal tests' tools).
# Usage: build_depends_test.sh SOURCE_DIR
set -u
source_dir=$(realpath "$1")
source "$source_dir/tests/e2e/e2e_common.sh"
control=$source_dir/debian/control

not_needed=$(sed -n 's/^# Not for the package build: //p' "$control")
build_depends=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$control" | sed '$d' | sed 's/^Build-Depends://' |
    tr ',' '\n' | sed 's/^ *//; s/[ (<].*//' | grep -v '^$')
[ -n "$not_needed" ] || fail "debian/control has no line of the packages the package build does not need"
grep -qx cmake <<< "$build_depends" || fail "Build-Depends not read from debian/control: $build_depends"
while read -r package needed_by _; do
    case $package in ''|'#'*) continue ;; esac
    case $needed_by in build|test) ;; *) continue ;; esac
    grep -qx "$package" <<< "$build_depends" || [[ " $not_needed " == *" $package "* ]] ||
        fail "$package ($needed_by, tools/debian-packages) is neither a Build-Depends of debian/control nor on its line of packages not needed"
done < "$source_dir/tools/debian-packages"
finish
