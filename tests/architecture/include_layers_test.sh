#!/bin/bash
# The include check over src/ against the layer table of ARCHITECTURE.md, and
# the check itself on a small tree with a cycle and an include from below.
# Usage: include_layers_test.sh SOURCE_TREE
set -euo pipefail
tree=$1
check=$tree/tests/architecture/include_layers.py

python3 "$check" "$tree/src"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/src/low" "$scratch/src/high"
cat > "$scratch/ARCHITECTURE.md" <<'TABLE'
<!-- include-layers -->
```
low:
high: low
```
TABLE
echo '#include "low/a.h"' > "$scratch/src/high/b.cpp"
: > "$scratch/src/low/a.h"
python3 "$check" "$scratch/src" >/dev/null || { echo "a tree that keeps the layers was refused"; exit 1; }

echo '#include "high/b.h"' > "$scratch/src/low/a.cpp"
if out=$(python3 "$check" "$scratch/src"); then echo "a cycle was let through"; exit 1; fi
grep -q '^low may not include high: low/a.cpp$' <<<"$out" || { echo "no fault for the include from below: $out"; exit 1; }
grep -q '^include cycle: high -> low -> high$' <<<"$out" || { echo "no fault for the cycle: $out"; exit 1; }

mkdir -p "$scratch/src/new"
echo '#include "low/a.h"' > "$scratch/src/new/c.cpp"
rm "$scratch/src/low/a.cpp"
if out=$(python3 "$check" "$scratch/src"); then echo "a folder outside the table was let through"; exit 1; fi
grep -q '^folder new is not in the layer table$' <<<"$out" || { echo "no fault for the new folder: $out"; exit 1; }
echo "include layers kept"
