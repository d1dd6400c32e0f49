#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan + UBSan + libFuzzer) and runs each
# for the given number of seconds (default 60) on a working copy of its
# corpus, seeded from fuzz/corpus/<target>/ and the demo and test fixtures.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz
if [ ! -f $build/build.ninja ]; then
  CXX=clang++ cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEMRO_FUZZ=ON -DVEMRO_SANITIZE=ON -DVEMRO_WERROR=OFF >/dev/null
fi
targets=$(cd fuzz && ls *_fuzz.cpp 2>/dev/null | sed 's/\.cpp$//')
[ -n "$targets" ] || { echo "no fuzz targets"; exit 0; }
cmake --build $build --target $targets
status=0
for t in $targets; do
  work=fuzz/corpus-work/$t
  mkdir -p "$work" "fuzz/corpus/$t"
  cp -n fuzz/corpus/$t/* "$work"/ 2>/dev/null || true
  echo "== $t: $seconds s"
  if ! $build/$t -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
        "$work" 2>"$work.log"; then
    echo "FINDING in $t (see $work.log)"; tail -40 "$work.log"; status=1
  fi
  grep -E 'stat::number_of_executed_units|Done [0-9]+ runs' "$work.log" | tail -2 || true
done
exit $status
