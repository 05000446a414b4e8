#!/usr/bin/env bash
# The time from starting the sample game to its first frame shown in the window, under a private
# X server, with each renderer (the Direct3D renderer the program takes by itself, and the
# software renderer /B asks for); the runs of the two alternate so that both see the same load.
#
#   bash bench/first_frame.sh [build folder, default build/release] [runs per renderer, default 11]
#
# Measure the release build on a quiet machine and say the load (printed at the end) with the
# figures. The program notes when frames reach the window only because the variable
# MOVRA_BENCH_FRAME_TIMES names a file (see platform/window/sdl_presenter.cpp); the clock
# starts just before the program is executed. Two figures per run:
#   first frame    the first frame shown (the scenario has not drawn anything yet: one colour);
#   first picture  the first frame with the game's pictures, which the sample scenario draws
#                  only after its own timed waits at the start (100 ms and a 150 ms stopwatch).
# Each run is ended once its first picture is shown; one run of each renderer before the
# measured ones warms the file cache. bench/first_frame_steps.sh shows where the time goes.
# Where the machine has no graphics device (as under Xvfb here) the window's frames are shown
# without GL; SDL's own variables pass through to the program, and SDL_RENDER_DRIVER=opengl
# measures the GL path, which there is Mesa's software rasteriser, whose set-up alone is the
# largest step of the start-up.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-11}
source bench/private_game.sh Xvfb
log=$private/frames
export MOVRA_BENCH_FRAME_TIMES=$log

# One run: prints "<ms to the first frame> <ms to the first picture>".
run_once() {
  rm -f "$log" "$private/start"
  (
    printf '%s' "$EPOCHREALTIME" >"$private/start"
    exec "$private/game/movra" "$@"
  ) &
  engine_pid=$!
  for _ in $(seq 2000); do
    grep -q picture "$log" 2>/dev/null && break
    sleep 0.005
  done
  kill -KILL "$engine_pid" 2>/dev/null || true
  wait "$engine_pid" 2>/dev/null || true
  engine_pid=
  grep -q picture "$log" 2>/dev/null || { echo "no picture within 10 s" >&2; exit 1; }
  awk -v start="$(cat "$private/start")" '
    BEGIN { split(start, s, "."); t0 = s[1] * 1e3 + s[2] / 1e3 }
    { t = $1 / 1e6 - t0
      if (first == "") first = t
      if ($2 == "picture" && picture == "") picture = t }
    END { printf "%.1f %.1f\n", first, picture }' "$log"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

run_once >/dev/null
run_once /B >/dev/null
: >"$private/d3d"
: >"$private/soft"
for _ in $(seq "$runs"); do
  run_once >>"$private/d3d"
  run_once /B >>"$private/soft"
done
for renderer in d3d soft; do
  name=$([ "$renderer" = d3d ] && echo "Direct3D (default)" || echo "software (/B)")
  printf '%-20s first frame %6.1f ms, first picture %6.1f ms (medians of %d; all: %s)\n' \
    "$name" "$(cut -d' ' -f1 "$private/$renderer" | median)" \
    "$(cut -d' ' -f2 "$private/$renderer" | median)" "$runs" \
    "$(cut -d' ' -f1 "$private/$renderer" | tr '\n' ' ')"
done
echo "load: $(uptime)"
