#!/usr/bin/env bash
# Builds the libFuzzer programs with clang and runs each one for a bounded time. CI runs them
# briefly; run them for longer on demand, e.g. ten million executions or an hour each:
# `FUZZ_RUNS=10000000 FUZZ_PARALLEL=3 scripts/fuzz.sh 3600`.
# Usage: scripts/fuzz.sh [seconds per target, default 20] [target name filter]
#   FUZZ_PARALLEL  how many targets run at once (default 1; each is one process)
#   FUZZ_RUNS      stop a target after this many executions, if its time has not run out first
#   JOBS           build jobs (default: all cores)
# Seeds come from tools/make_fuzz_seeds (written by the test writers at build time); the corpus
# grows in build/fuzz/corpus/<target>/, findings stay in build/fuzz/findings/<target>/ and each
# run's output in build/fuzz/<target>.log. Exits non-zero on any crash, sanitizer report, leak,
# out-of-memory or time-out.
# A fuzz program run by hand writes its findings (crash-..., slow-unit-..., leak-...,
# timeout-..., oom-...) into the working folder; give it -artifact_prefix=build/fuzz/findings/
# <target>/ as this script does.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
filter=${2:-}
parallel=${FUZZ_PARALLEL:-1}
runs=()
if [ -n "${FUZZ_RUNS:-}" ]; then runs=(-runs="$FUZZ_RUNS"); fi
bash scripts/setup.sh
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DENGINE_FUZZ=ON -DENGINE_TESTS=OFF \
  -DENGINE_BENCH=OFF >/dev/null
# Only the fuzz programs and the seed writer, not the rest of the tree.
cmake --build build/fuzz -j "${JOBS:-$(nproc)}" --target fuzz_targets
targets=()
for t in $(find build/fuzz/fuzz -maxdepth 1 -type f -name '*_fuzz' -perm -u+x | sort); do
  name=$(basename "$t")
  [ -z "$filter" ] || [[ "$name" == *"$filter"* ]] || continue
  targets+=("$name")
done
if [ "${#targets[@]}" -eq 0 ]; then
  echo "no fuzz target matches '$filter'"; exit 1
fi
seeds=build/fuzz/seeds
rm -rf "$seeds"; mkdir -p "$seeds"
./build/fuzz/tools/make_fuzz_seeds "$seeds"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy

# Runs one target and leaves its verdict in build/fuzz/<name>.result.
run_target() {
  local name=$1
  local corpus=build/fuzz/corpus/$name findings=build/fuzz/findings/$name
  local log=build/fuzz/$name.log result=build/fuzz/$name.result
  mkdir -p "$corpus" "$findings" "$seeds/$name"
  if "build/fuzz/fuzz/$name" "$corpus" "$seeds/$name" -max_total_time="$seconds" "${runs[@]}" \
       -timeout=10 -rss_limit_mb=2048 -detect_leaks=1 -artifact_prefix="$findings/" \
       -print_final_stats=1 >"$log" 2>&1; then
    local execs rate time cov
    execs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    rate=$(grep -m1 'stat::average_exec_per_sec' "$log" | awk '{print $2}')
    time=$(grep -m1 'Done [0-9]* runs in' "$log" | awk '{print $5}')
    cov=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1 | sed -E 's/.*cov: ([0-9]+).*/\1/')
    echo "$name: ok, $execs executions in ${time:-$seconds} s, $rate per second, cov $cov" \
      >"$result"
  else
    echo "FAILED" >"$result"
  fi
}

for name in "${targets[@]}"; do
  rm -f "build/fuzz/$name.result"
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_target "$name" &
done
wait

failed=0
for name in "${targets[@]}"; do
  verdict=$(cat "build/fuzz/$name.result" 2>/dev/null || echo FAILED)
  if [ "$verdict" = FAILED ]; then
    echo "$name: FAILED (see build/fuzz/$name.log)"; tail -30 "build/fuzz/$name.log"; failed=1
  else
    echo "$verdict"
  fi
done
exit $failed
