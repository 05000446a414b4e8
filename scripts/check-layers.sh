#!/usr/bin/env bash
# Checks that includes run one way through the engine's layers, and that the host libraries
# are reached only through src/platform. A folder may include itself and any folder of a lower
# layer; folders of one layer never include each other.
#
#   platform  0   the host: clock, threads, files, window, device, audio, fonts, media
#   common    1   shared helpers and the link to the main window
#   gamefiles 2   game-file layer, archives, loose files, definition and start-up files
#   graphics  3   renderers, images, objects
#   sound     3   sound thread, streams, effect slots, movies
#   effects   4   animation files, timelines, transitions, weather, particles
#   text      5   text engine, boxes, glyphs, backlog, controls
#   script    6   scenario, interpreter, game thread, saves
#   app       7   process start-up and shut-down, window procedure, launching, display modes
#   main.cpp  8
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A layer=([platform]=0 [common]=1 [gamefiles]=2 [graphics]=3 [sound]=3 [effects]=4
                  [text]=5 [script]=6 [app]=7)
host_headers='SDL|ft2build|freetype/|fontconfig/|gst/|sndfile|vorbis/|ogg/|iconv\.h|unistd\.h|fcntl\.h|sys/|dlfcn\.h|pthread\.h|dirent\.h|spawn\.h|signal\.h'

status=0
complain() { echo "$1"; status=1; }

while IFS= read -r file; do
  rel=${file#src/}
  if [ "$rel" = main.cpp ]; then from=main own=8; else from=${rel%%/*} own=${layer[$from]:-}; fi
  if [ -z "$own" ]; then complain "$file: folder '$from' has no layer in scripts/check-layers.sh"; continue; fi
  while IFS=: read -r line include; do
    to=${include%%/*}
    [ "$to" = "$from" ] && continue
    other=${layer[$to]:-}
    if [ -z "$other" ]; then complain "$file:$line: includes '$include' from no known layer"; continue; fi
    if [ "$other" -ge "$own" ]; then
      complain "$file:$line: $from (layer $own) includes $include (layer $other)"
    fi
  done < <(grep -n -oE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$file" |
           sed -E 's/^([0-9]+):.*"([^"]+)"/\1:\2/')
  if [ "$from" != platform ]; then
    while IFS= read -r hit; do
      complain "$file:${hit%%:*}: host library outside src/platform: ${hit#*:}"
    done < <(grep -n -E "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($host_headers)" "$file" || true)
  fi
done < <(find src -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

[ "$status" -eq 0 ] && echo "layers: every include runs down"
exit "$status"
