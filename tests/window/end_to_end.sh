#!/usr/bin/env bash
# Runs the engine on a program folder under a private X server: the window must carry the
# game's title and an 800 x 600 client area, a second instance must end at once, and Esc
# followed by OK in the quit question must end the process with nothing left running.
# Usage: end_to_end.sh <engine executable> <program folder> <title (UTF-8)> [box caption]
#   KEEP_LIBRARIES_LOADED  the shim the engine runs with (see keep_libraries_loaded.c)
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 title=$3 caption=${4:-$3}
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb xdotool xwininfo xdpyinfo; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool is missing"; exit 77; }
done
# The system's message boxes draw with the core X fonts.
[ -e /usr/share/fonts/X11/misc/fonts.dir ] || { echo "skip: no core X fonts"; exit 77; }

fail() { echo "FAIL: $*"; exit 1; }

# Private places for this run: the X server picks a free display itself, and the engine's
# single-instance lock lives in a runtime folder of its own.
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
display=:$(head -1 "$private/display")
export XDG_RUNTIME_DIR=$private
export DISPLAY=$display SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS=suppressions=$here/end_to_end.supp:print_suppressions=0
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
xdpyinfo >/dev/null 2>&1 || fail "the X server did not start"

# The shim goes after the sanitizer runtime the engine was built with, which must come first.
preload=
if [ -n "${KEEP_LIBRARIES_LOADED:-}" ]; then
  [ -e "$KEEP_LIBRARIES_LOADED" ] || fail "no $KEEP_LIBRARIES_LOADED"
  runtime=$(ldd "$engine" | awk '$1 ~ /^lib(asan|clang_rt\.asan)/ { print $3; exit }')
  preload=${runtime:+$runtime:}$KEEP_LIBRARIES_LOADED
fi

# The engine runs the game of the folder it is invoked from.
ln -sf "$engine" "$folder/movra"
LD_PRELOAD=$preload "$folder/movra" &
engine_pid=$!

window=
for _ in $(seq 600); do
  window=$(xdotool search --pid "$engine_pid" 2>/dev/null | head -1)
  [ -n "$window" ] && break
  kill -0 "$engine_pid" 2>/dev/null || fail "the engine ended before showing its window"
  sleep 0.05
done
[ -n "$window" ] || fail "no window"
sleep 0.5

name=$(xdotool getwindowname "$window")
[ "$name" = "$title" ] || fail "window title '$name', expected '$title'"
info=$(xwininfo -id "$window")
echo "$info" | grep -q "Width: 800" || fail "client width: $info"
echo "$info" | grep -q "Height: 600" || fail "client height: $info"

# A second instance ends at once and quietly.
timeout 10 env LD_PRELOAD="$preload" "$folder/movra"
[ $? -eq 0 ] || fail "the second instance did not end at once with 0"
kill -0 "$engine_pid" 2>/dev/null || fail "the first instance ended"

# Esc asks whether to quit; the box carries the title too.
xdotool windowfocus "$window"
sleep 0.2
xdotool key Escape
box=
for _ in $(seq 600); do
  box=$(xwininfo -root -tree | grep -F " \"$caption\": " | awk '{print $1}' |
        while read -r id; do [ $((id)) -ne $((window)) ] && echo "$id"; done | head -1)
  [ -n "$box" ] && break
  sleep 0.05
done
[ -n "$box" ] || fail "no quit question appeared"
xdotool windowfocus "$box"
sleep 0.2
xdotool key Return

for _ in $(seq 600); do
  kill -0 "$engine_pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$engine_pid" 2>/dev/null && fail "the engine is still running after OK"
wait "$engine_pid"
code=$?
engine_pid=
[ "$code" -eq 0 ] || fail "the engine ended with $code"
left=$(pgrep -f "$folder/movra" || true)
[ -z "$left" ] || fail "processes left running: $left"
echo "ok"
