#!/usr/bin/env bash
# Configures and builds one build tree: `release` (the engine as players run it, with g++) or
# `asan` (AddressSanitizer and UndefinedBehaviorSanitizer, what the tests run under, with clang:
# it compiles the sanitized tests in a third of g++'s time, and its line tables are all the
# sanitizers' reports need).
# Usage: scripts/build.sh [release|asan] [targets...] [-- extra cmake arguments...]
#   With targets, only those are built (and what they need); without, everything.
# Environment: JOBS  the build's parallel jobs (default: every core)
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
shift || true
targets=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do targets+=(--target "$1"); shift; done
[ "${1:-}" = -- ] && shift
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  asan) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_SANITIZE=ON
               -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
               "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
               "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG") ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
cmake -S . -B "build/$kind" -G Ninja "${flags[@]}" "$@" >/dev/null
cmake --build "build/$kind" -j "${JOBS:-$(nproc)}" "${targets[@]}"
