#!/usr/bin/env bash
# Installs what is missing, builds the engine for a game folder of the player's own and runs it
# on that folder. Each game folder has a build of its own, build/game-<folder name>-<8 hex
# digits of the folder's path>, which takes the digests of that folder's data files each time
# it is configured, so it accepts the folder as it is now; the folder's link movra points into
# it, so that building for another folder leaves this one's link working.
# Usage: scripts/run-game.sh <game folder> [engine arguments, such as /B]
# Environment: JOBS                 the build's parallel jobs (default: every core)
#              GAME_BUILD_SETTINGS  a CMake settings file (cmake -C) used in place of the
#                                   release build's settings (the tests build with their tree's)
set -euo pipefail
if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 <game folder> [engine arguments]" >&2
  [ $# -ge 1 ] && echo "$1 is not a folder" >&2
  exit 2
fi
game=$(cd -- "$1" && pwd -P)
shift
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The build lies directly under build/, beside the other trees, where the compiler cache finds
# their objects (it hashes paths relative to the build folder).
name=$(printf '%s' "${game##*/}" | LC_ALL=C tr -c 'A-Za-z0-9._-' '_' | cut -c1-40)
build=build/game-$name-$(printf '%s' "$game" | sha256sum | cut -c1-8)
if [ -n "${GAME_BUILD_SETTINGS:-}" ]; then
  settings=(-C "$GAME_BUILD_SETTINGS")
else
  settings=(-DCMAKE_BUILD_TYPE=Release)
fi
cmake -S . -B "$build" -G Ninja "${settings[@]}" -DENGINE_TESTS=OFF -DENGINE_BENCH=OFF \
  -DMOVRA_GAME_DIR="$game" >/dev/null
cmake --build "$build" --target movra -j "${JOBS:-$(nproc)}"
# The engine plays the game of the folder it is started from.
ln -sfn "$(pwd)/$build/movra" "$game/movra"
echo "$game/movra runs the build in $(pwd)/$build" >&2
exec "$game/movra" "$@"
