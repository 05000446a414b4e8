#!/usr/bin/env bash
# Configures and builds one build tree: `release` (the engine as players run it) or `asan`
# (AddressSanitizer and UndefinedBehaviorSanitizer, what the tests run under).
# Usage: scripts/build.sh [release|asan] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
shift || true
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  asan) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_SANITIZE=ON) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
cmake -S . -B "build/$kind" -G Ninja "${flags[@]}" "$@" >/dev/null
jobs=${JOBS:-$(nproc)}
cmake --build "build/$kind" -j "$jobs"
