#!/bin/bash
# Removes an install: installs the build into a scratch folder to learn the
# files an install puts under PREFIX, then deletes each of them under
# DESTDIR/PREFIX, and the folders of its own (share/vemro, share/doc/vemro)
# once they are empty.
# Usage: uninstall.sh BUILD_DIR DESTDIR PREFIX
set -euo pipefail
build=$1
destdir=$2
prefix=$3
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR=$stage cmake --install "$build" >/dev/null
target=$destdir$prefix
(cd "$stage$prefix" && find . \( -type f -o -type l \) -print) | while read -r file; do
    file=${file#./}
    if [ -e "$target/$file" ] || [ -L "$target/$file" ]; then
        rm -f "$target/$file"
        echo "-- Removed: $target/$file"
    fi
done
for own in share/vemro share/doc/vemro; do
    [ -d "$target/$own" ] && find "$target/$own" -depth -type d -empty -delete
done
exit 0
