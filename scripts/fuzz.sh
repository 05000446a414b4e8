#!/usr/bin/env bash
# Builds the libFuzzer programs with clang and runs each one for a bounded time.
# Usage: scripts/fuzz.sh [seconds per target, default 20] [target name filter]
# Seeds come from tools/make_fuzz_seeds (written by the test writers at build time); findings
# stay in build/fuzz/findings/<target>/. Exits non-zero on any crash, sanitizer report, leak or
# time-out.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
filter=${2:-}
bash scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DENGINE_FUZZ=ON -DENGINE_TESTS=OFF -DENGINE_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "${JOBS:-$(nproc)}"
targets=$(find build/fuzz/fuzz -maxdepth 1 -type f -name '*_fuzz' -perm -u+x | sort)
if [ -z "$targets" ]; then
  echo "no fuzz targets"; exit 1
fi
seeds=build/fuzz/seeds
rm -rf "$seeds"; mkdir -p "$seeds"
./build/fuzz/tools/make_fuzz_seeds "$seeds"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for t in $targets; do
  name=$(basename "$t")
  [ -z "$filter" ] || [[ "$name" == *"$filter"* ]] || continue
  corpus=build/fuzz/corpus/$name
  findings=build/fuzz/findings/$name
  mkdir -p "$corpus" "$findings" "$seeds/$name"
  log=build/fuzz/$name.log
  if "$t" "$corpus" "$seeds/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1; then
    execs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    rate=$(grep -m1 'stat::average_exec_per_sec' "$log" | awk '{print $2}')
    echo "$name: ok, $execs executions, $rate per second"
  else
    echo "$name: FAILED (see $log)"; tail -30 "$log"; failed=1
  fi
done
exit $failed
