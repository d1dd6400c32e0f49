#!/bin/bash
# Every source file of src/ opens with its comment: a first line that begins
# with "//", saying what the file is. Names each file that does not.
# Usage: file_comments_test.sh SOURCE_TREE
set -uo pipefail
tree=$1
count=0
missing=()
while IFS= read -r -d '' file; do
    count=$((count + 1))
    IFS= read -r first < "$file"
    [[ ${first:-} == //* ]] || missing+=("${file#"$tree"/}")
done < <(find "$tree/src" \( -name '*.cpp' -o -name '*.h' \) -print0)
[ "$count" -gt 100 ] || { echo "only $count source files found under $tree/src"; exit 1; }
if [ ${#missing[@]} -gt 0 ]; then
    printf 'opens without its comment: %s\n' "${missing[@]}"
    exit 1
fi
echo "all $count source files open with their comment"
