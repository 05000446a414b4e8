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

# One pass of awk over every file: a process per file made this check take a minute on a busy
# machine.
find src -type f \( -name '*.cpp' -o -name '*.h' \) | sort | xargs awk '
  BEGIN {
    split("platform 0 common 1 gamefiles 2 graphics 3 sound 3 effects 4 text 5 script 6 app 7",
          pairs, " ")
    for (i = 1; i in pairs; i += 2) layer[pairs[i]] = pairs[i + 1]
    host = "^[[:space:]]*#[[:space:]]*include[[:space:]]*<(SDL|ft2build|freetype/|fontconfig/|gst/|" \
           "sndfile|vorbis/|ogg/|iconv\\.h|unistd\\.h|fcntl\\.h|sys/|dlfcn\\.h|pthread\\.h|" \
           "dirent\\.h|spawn\\.h|signal\\.h)"
    status = 0
  }
  function complain(text) { print text; status = 1 }
  FNR == 1 {
    rel = substr(FILENAME, 5)
    if (rel == "main.cpp") { from = "main"; own = 8 }
    else { from = rel; sub(/\/.*/, "", from); own = (from in layer) ? layer[from] : "" }
    known = own != ""
    if (!known) complain(FILENAME ": folder '\''" from "'\'' has no layer in scripts/check-layers.sh")
  }
  !known { next }
  /^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"/ {
    include = $0
    sub(/^[^"]*"/, "", include)
    sub(/".*/, "", include)
    to = include
    sub(/\/.*/, "", to)
    if (to != from) {
      if (!(to in layer)) complain(FILENAME ":" FNR ": includes '\''" include "'\'' from no known layer")
      else if (layer[to] + 0 >= own + 0)
        complain(FILENAME ":" FNR ": " from " (layer " own ") includes " include " (layer " layer[to] ")")
    }
  }
  from != "platform" && $0 ~ host {
    complain(FILENAME ":" FNR ": host library outside src/platform: " $0)
  }
  END {
    if (status == 0) print "layers: every include runs down"
    exit status
  }' || exit 1
