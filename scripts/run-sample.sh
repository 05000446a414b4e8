#!/usr/bin/env bash
# Installs what is missing, builds the engine, builds the sample game and runs the engine on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
./build/release/movra "$@"
