#!/bin/bash
# Makes sure the Debian packages of tools/debian-packages for the given
# purposes (build, test, ci; each includes the ones before it) are installed.
# Run as root with apt-get at hand, it installs the missing ones (apt-get
# update once, then one apt-get install); otherwise it names the command to
# run and fails. On a machine without dpkg it says so and checks nothing.
# VEMRO_NO_PACKAGE_CHECK=1 skips the check.
set -euo pipefail
list=$(dirname "$0")/debian-packages
purpose=${1:-build}

[ "${VEMRO_NO_PACKAGE_CHECK:-0}" = 1 ] && exit 0
case $purpose in
    build) wanted="build" ;;
    test) wanted="build test" ;;
    ci) wanted="build test ci" ;;
    *) echo "ensure-packages: unknown purpose '$purpose' (build, test or ci)" >&2; exit 2 ;;
esac
if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "ensure-packages: no dpkg here; the packages of $list ($wanted) are taken as present" >&2
    exit 0
fi

missing=()
while read -r package needed_by _; do
    case $package in ''|'#'*) continue ;; esac
    case " $wanted " in *" $needed_by "*) ;; *) continue ;; esac
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done < "$list"
[ ${#missing[@]} -eq 0 ] && exit 0

command_line="apt-get update && apt-get install -y ${missing[*]}"
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "ensure-packages: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
    exit 0
fi
echo "ensure-packages: missing Debian packages for '$purpose': ${missing[*]}" >&2
echo "Run this as root, then try again:  $command_line" >&2
exit 1
