#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan + UBSan + libFuzzer) and runs each
# for the given number of seconds (default 60) on a working copy of its
# corpus, seeded from fuzz/corpus/<target>/. Names of targets after the
# seconds run only those. A finding leaves its input as
# fuzz/corpus-work/<target>.crash-* (or leak-*, timeout-*) and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=build-fuzz
if [ ! -f $build/build.ninja ]; then
  CXX=clang++ cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEMRO_FUZZ=ON -DVEMRO_SANITIZE=ON -DVEMRO_WERROR=ON >/dev/null
fi
if [ $# -gt 0 ]; then
  targets="$*"
else
  targets=$(cd fuzz && ls *_fuzz.cpp 2>/dev/null | sed 's/\.cpp$//')
fi
[ -n "$targets" ] || { echo "no fuzz targets"; exit 0; }
cmake --build $build --target $targets
status=0
total_runs=0
for t in $targets; do
  work=$PWD/fuzz/corpus-work/$t
  mkdir -p "$work" "fuzz/corpus/$t"
  cp -n fuzz/corpus/$t/* "$work"/ 2>/dev/null || true
  echo "== $t: $seconds s"
  # The targets change directory into their scratch drives: the artifacts
  # need an absolute prefix.
  if ! $build/$t -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$work." "$work" 2>"$work.log"; then
    echo "FINDING in $t (see $work.log)"; tail -40 "$work.log"; status=1
  fi
  runs=$(grep -E '^stat::number_of_executed_units' "$work.log" | tail -1 | awk '{print $2}')
  echo "   runs: ${runs:-0}, corpus: $(ls "$work" | wc -l) inputs"
  total_runs=$((total_runs + ${runs:-0}))
done
# Drive trees that a crash or a timeout of a fuzzer left behind: marked with
# the fuzzer's process id, removed once that process is gone.
for mark in /tmp/vemro-test.*/fuzz-run; do
  [ -f "$mark" ] || continue
  pid=$(cat "$mark" 2>/dev/null || true)
  if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then rm -rf "$(dirname "$mark")"; fi
done
echo "== total runs: $total_runs"
exit $status
