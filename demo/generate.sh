#!/bin/bash
# Builds the demo drive tree: every file under SOURCE/a and SOURCE/b (UTF-8,
# LF) becomes a Shift-JIS file with CR LF line ends under OUTPUT, as the
# files are on the real machine. The host programs of the demo (SOURCE/tools
# and the editor wrapper) go unchanged to A:\TOOLS.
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
mkdir -p "$output_dir/a/TOOLS"
cp "$source_dir"/tools/* "$output_dir/a/TOOLS/"
cp "$source_dir/../tools/sjisedit" "$output_dir/a/TOOLS/SJISEDIT"
chmod +x "$output_dir/a/TOOLS"/*
