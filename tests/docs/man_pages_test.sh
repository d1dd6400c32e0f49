#!/bin/bash
# The man pages format without a warning, and the manual, the man pages,
# README.md and `vemro --help` name the same long options. Once the binary
# has --check, every example definition file of the manual passes it (or,
# where the manual marks it "warns", is reported).
# Usage: man_pages_test.sh VEMRO_BINARY SOURCE_DIR
set -u
binary=$(realpath "$1")
source_dir=$(realpath "$2")
source "$source_dir/tests/e2e/e2e_common.sh"

# check DESCRIPTION COMMAND...: one failure when the command fails.
check() {
    local description=$1
    shift
    "$@" > /dev/null 2>&1 || fail "$description"
}

for tool in groff man iconv; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d /tmp/vemro-docs-test.XXXXXX)
trap 'rm -rf "$work"' EXIT

pages=("$source_dir"/man/*.[1-8])
check "the man pages are found" test "${#pages[@]}" -ge 3
for page in "${pages[@]}"; do
    name=$(basename "$page")
    output=$(groff -man -ww -z "$page" 2>&1)
    check "$name: groff -man -ww -z gives no warning" test $? -eq 0 -a -z "$output"
    MANWIDTH=80 man -l "$page" > "$work/$name.txt" 2>&1
    check "$name: man -l formats it" test $? -eq 0
    check "$name: man -l shows NAME and SEE ALSO" grep -q '^SEE ALSO' "$work/$name.txt"
done

# Long option names, one per line, sorted.
long_options() { grep -o -- '--[a-z][a-z-]*[a-z]' | sort -u; }
sed 's/\\-/-/g' "$source_dir/man/vemro.1" | long_options > "$work/man.txt"
long_options < "$source_dir/docs/manual.md" > "$work/manual.txt"
sed 's/\\-/-/g' "$source_dir/man/vemro.dat.5" | long_options > "$work/man5.txt"
check "vemro(1) names the host options" test "$(wc -l < "$work/man.txt")" -ge 5
check "the manual names the same long options as vemro(1)" diff "$work/man.txt" "$work/manual.txt"
check "vemro.dat(5) names only options of vemro(1)" test -z "$(comm -13 "$work/man.txt" "$work/man5.txt")"
while read -r option; do
    check "README.md names $option" grep -qF -- "$option" "$source_dir/README.md"
done < "$work/man.txt"

# The binary's own --help, once it has one: the same names exactly.
help_status=0
timeout 10 "$binary" --help < /dev/null > "$work/help.txt" 2> "$work/help_err.txt" || help_status=$?
if [ "$help_status" -eq 0 ] && grep -q -- '--help' "$work/help.txt"; then
    long_options < "$work/help.txt" > "$work/help_options.txt"
    check "vemro --help names the same long options as vemro(1)" diff "$work/man.txt" "$work/help_options.txt"
    has_help=yes
else
    echo "note: this vemro has no --help yet (status $help_status); compared the documents only"
    has_help=no
fi

# The manual's example definition files through --check, on drives A: and B:
# that both hold IO.SYS.
if [ "$has_help" = yes ] && grep -q -- '--check' "$work/help.txt"; then
    mkdir -p "$work/a" "$work/b"
    printf 'system\r\n' > "$work/a/IO.SYS"
    printf 'system\r\n' > "$work/b/IO.SYS"
    awk -v dir="$work" '
        /^```vemro-dat/ { n++; file = sprintf("%s/example%02d.utf8", dir, n); info[n] = $0; next }
        file && /^```$/ { print info[n] > (file ".info"); close(file); close(file ".info"); file = ""; next }
        file { print > file }
    ' "$source_dir/docs/manual.md"
    for example in "$work"/example*.utf8; do
        info=$(cat "$example.info")
        iconv -f UTF-8 -t CP932 "$example" | sed 's/$/\r/' > "$work/a/VEMRO.DAT"
        status=0
        (cd "$work/a" && VEMRO_DRIVES="A=$work/a,B=$work/b" timeout 10 "$binary" --check A:\\VEMRO.DAT \
            < /dev/null > "$work/check.txt" 2>&1) || status=$?
        expected=0
        case " $info " in *" warns "*) expected=1 ;; esac
        check "--check on the manual's $info ($(basename "$example")) exits $expected" test "$status" -eq "$expected"
        [ "$status" -eq "$expected" ] || cat "$work/check.txt"
    done
fi

finish
