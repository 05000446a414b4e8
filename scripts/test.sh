#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy
cd build/asan
# Each test program whole, the end-to-end cases and the game-folder build; every case on its own
# as well, each in a process of its own: ctest -L case (slower, for looking at one case).
ctest --output-on-failure --no-tests=error -j "$(nproc)" --timeout 300 -LE '^case$'
