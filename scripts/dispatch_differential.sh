#!/usr/bin/env bash
# Runs the scenario fuzz seeds and the corpus the fuzzer grew (build/fuzz/corpus/scenario_fuzz,
# from `bash scripts/fuzz.sh 60 scenario`) through the interpreter's dispatch and through its
# plain version (ExecScriptCommandPlain), and fails when any input runs differently: another
# number of commands, or another hash of every step's position, wait mode and effect bits, the
# variables and the calls made outside the script.
# Usage: scripts/dispatch_differential.sh [build folder, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cmake --build "$build" --target dispatch_trace make_fuzz_seeds >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/make_fuzz_seeds" "$work/seeds"
inputs=("$work/seeds/scenario_fuzz")
if [ -d build/fuzz/corpus/scenario_fuzz ]; then inputs+=(build/fuzz/corpus/scenario_fuzz); fi
export SDL_AUDIODRIVER=dummy
"$build/tools/dispatch_trace" plain "${inputs[@]}" >"$work/plain.txt"
"$build/tools/dispatch_trace" fast "${inputs[@]}" >"$work/fast.txt"
if ! diff "$work/plain.txt" "$work/fast.txt"; then
  echo "the dispatches ran some inputs differently (lines above: name, loaded, commands, hash)"
  exit 1
fi
loaded=$(awk '$2 == 1' "$work/fast.txt" | wc -l)
commands=$(awk '{s += $3} END {print s}' "$work/fast.txt")
echo "$(wc -l <"$work/fast.txt") inputs ($loaded loaded, $commands commands) ran alike through both dispatches"
