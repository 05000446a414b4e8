#!/usr/bin/env bash
# Plays the sample game's scenario in the real program under a private X server, twice: each
# run waits for the window, gives the game a left and a right click, then quits through Esc
# and OK in the quit question, and must end with status 0. What the scenario did is then in
# the save folder's syssave.dat, which the calling test reads.
# Usage: end_to_end_flow.sh <engine executable> <program folder> <box caption> [runs]
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 runs=${4:-2}

for tool in Xvfb xdotool xwininfo xdpyinfo; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool is missing"; exit 77; }
done
[ -e /usr/share/fonts/X11/misc/fonts.dir ] || { echo "skip: no core X fonts"; exit 77; }

fail() { echo "FAIL: $*"; exit 1; }

private=$(mktemp -d)
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$private/display" 2>/dev/null &
xvfb=$!
engine_pid=
cleanup() {
  [ -n "$engine_pid" ] && kill -9 "$engine_pid" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$private"
}
trap cleanup EXIT
for _ in $(seq 600); do [ -s "$private/display" ] && break; sleep 0.05; done
[ -s "$private/display" ] || fail "the X server did not start"
export DISPLAY=:$(head -1 "$private/display") XDG_RUNTIME_DIR=$private SDL_AUDIODRIVER=dummy
# This test looks at what the game does; leaks at exit are the other end-to-end test's concern.
export ASAN_OPTIONS=detect_leaks=0
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

ln -sf "$engine" "$folder/movra"
for run in $(seq "$runs"); do
  "$folder/movra" &
  engine_pid=$!
  window=
  for _ in $(seq 600); do
    window=$(xdotool search --pid "$engine_pid" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 "$engine_pid" 2>/dev/null || fail "run $run: the engine ended before showing its window"
    sleep 0.05
  done
  [ -n "$window" ] || fail "run $run: no window"
  xdotool windowfocus "$window"
  sleep 1
  # The scenario's click wait counts the left click; its handler counts the right one.
  xdotool mousemove --window "$window" 400 300 click 1
  sleep 0.5
  xdotool mousemove --window "$window" 400 300 click 3
  sleep 0.5
  xdotool key Escape
  box=
  for _ in $(seq 600); do
    box=$(xwininfo -root -tree | grep -F " \"$caption\": " | awk '{print $1}' |
          while read -r id; do [ $((id)) -ne $((window)) ] && echo "$id"; done | head -1)
    [ -n "$box" ] && break
    sleep 0.05
  done
  [ -n "$box" ] || fail "run $run: no quit question appeared"
  xdotool windowfocus "$box"
  sleep 0.2
  xdotool key Return
  for _ in $(seq 600); do
    kill -0 "$engine_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$engine_pid" 2>/dev/null && fail "run $run: the engine is still running after OK"
  wait "$engine_pid"
  code=$?
  engine_pid=
  [ "$code" -eq 0 ] || fail "run $run: the engine ended with $code"
done
echo "ok"
