#!/bin/bash
# Builds the demo drive tree: every file under SOURCE/a and SOURCE/b (UTF-8,
# LF) becomes a Shift-JIS file with CR LF line ends under OUTPUT, as the
# files are on the real machine. The host programs of the demo (SOURCE/tools
# and the editor wrapper) go unchanged to A:\TOOLS. Drive C: is a disk image:
# the files under SOURCE/c, converted the same way, in a raw 1.44 MB FAT
# floppy image OUTPUT/c.img (made with mkfs.fat and mcopy; without them the
# demo has no drive C:, and says so).
set -euo pipefail
source_dir=$1
output_dir=$2

rm -rf "$output_dir"
for drive in a b; do
    mkdir -p "$output_dir/$drive"
    for file in "$source_dir/$drive"/*; do
        iconv -f UTF-8 -t CP932 "$file" | sed 's/$/\r/' > "$output_dir/$drive/$(basename "$file")"
    done
done
if command -v mkfs.fat >/dev/null && command -v mcopy >/dev/null; then
    mkdir -p "$output_dir/c-files"
    for file in "$source_dir/c"/*; do
        iconv -f UTF-8 -t CP932 "$file" | sed 's/$/\r/' > "$output_dir/c-files/$(basename "$file")"
    done
    mkfs.fat -C -F 12 -n DEMO "$output_dir/c.img" 1440 > /dev/null
    MTOOLS_SKIP_CHECK=1 mcopy -m -i "$output_dir/c.img" "$output_dir/c-files"/* ::/
    rm -rf "$output_dir/c-files"
else
    echo "generate.sh: mkfs.fat or mcopy missing (apt-get install dosfstools mtools): the demo has no image drive C:" >&2
fi
mkdir -p "$output_dir/a/TOOLS"
cp "$source_dir"/tools/* "$output_dir/a/TOOLS/"
cp "$source_dir/../tools/sjisedit" "$output_dir/a/TOOLS/SJISEDIT"
chmod +x "$output_dir/a/TOOLS"/*
