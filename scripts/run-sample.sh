#!/usr/bin/env bash
# Installs what is missing, builds the engine, builds the sample game and runs the engine on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The engine and the program that writes the sample game; the tests and benchmarks are built
# by their own commands.
bash scripts/build.sh release movra make_sample_game
sample=build/release/sample-game
./build/release/tools/make_sample_game "$sample"
# The engine plays the game of the folder it is started from.
ln -sf "$(pwd)/build/release/movra" "$sample/movra"
exec "$sample/movra" "$@"
