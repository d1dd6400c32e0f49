#!/bin/bash
# Starts VEMRO on a copy of the generated demo drive tree, so the build's copy
# stays clean: drive A: and B: are the copy's a/ and b/, A: is current.
# Usage: run.sh VEMRO_BINARY DEMO_TREE [arguments...]
# The copy goes to $VEMRO_DEMO_SCRATCH when set (it must exist), else to a
# new folder under /tmp, which is kept so the files written can be looked at.
set -euo pipefail
binary=$1
tree=$2
shift 2

scratch=${VEMRO_DEMO_SCRATCH:-$(mktemp -d /tmp/vemro-demo.XXXXXX)}
cp -r "$tree/." "$scratch/"
echo "demo drives in $scratch" >&2
cd "$scratch/a"
exec env VEMRO_DRIVES="A=$scratch/a,B=$scratch/b" "$binary" "$@"
