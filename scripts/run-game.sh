#!/usr/bin/env bash
# Installs what is missing, builds the engine for a game folder of the player's own and runs it
# on that folder. The build (build/game) takes the digests of the folder's data files each time
# it is configured, so it accepts the folder as it is now.
# Usage: scripts/run-game.sh <game folder> [engine arguments, such as /B]
set -euo pipefail
if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 <game folder> [engine arguments]" >&2
  [ $# -ge 1 ] && echo "$1 is not a folder" >&2
  exit 2
fi
game=$(cd -- "$1" && pwd)
shift
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/game -G Ninja -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF \
  -DENGINE_BENCH=OFF -DMOVRA_GAME_DIR="$game" >/dev/null
cmake --build build/game --target movra -j "${JOBS:-$(nproc)}"
# The engine plays the game of the folder it is started from.
ln -sf "$(pwd)/build/game/movra" "$game/movra"
exec "$game/movra" "$@"
