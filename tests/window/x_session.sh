# The steps every end-to-end script shares, sourced by them: a private X server, the engine
# started on a program folder (with the shim that keeps run-time loaded libraries, so the leak
# check sees what they hold), its window found, the quit question answered, its end awaited.
# The caller sets engine and folder before e2e_start_engine.
# Environment: KEEP_LIBRARIES_LOADED  the shim the engine runs with (see keep_libraries_loaded.c)

e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() { echo "FAIL: $*"; exit 1; }

# Exit status 77 (the test skips itself) when the X server or the X tools are missing.
e2e_require_tools() {
  local tool
  for tool in Xvfb xdotool xwininfo xdpyinfo "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool is missing"; exit 77; }
  done
  # The system's message boxes draw with the core X fonts.
  [ -e /usr/share/fonts/X11/misc/fonts.dir ] || { echo "skip: no core X fonts"; exit 77; }
}

# Private places for this run: the X server picks a free display itself, and the engine's
# single-instance lock lives in a runtime folder of its own. Sets e2e_private.
e2e_start_x() {
  e2e_private=$(mktemp -d)
  engine_pid=
  e2e_xvfb=
  trap e2e_cleanup EXIT
  # Servers started at the same moment by other tests can race for one display number, and the
  # loser ends: start another.
  local attempt
  for attempt in 1 2 3 4 5; do
    e2e_try_x && break
    [ "$attempt" -eq 5 ] && fail "the X server did not start"
    sleep 0.$((RANDOM % 10))
  done
  export XDG_RUNTIME_DIR=$e2e_private
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  export LSAN_OPTIONS=suppressions=$e2e_here/end_to_end.supp:print_suppressions=0${E2E_LSAN_OPTIONS:+:$E2E_LSAN_OPTIONS}

  # The shim goes after the sanitizer runtime the engine was built with, which must come first.
  e2e_preload=
  if [ -n "${KEEP_LIBRARIES_LOADED:-}" ]; then
    [ -e "$KEEP_LIBRARIES_LOADED" ] || fail "no $KEEP_LIBRARIES_LOADED"
    local runtime
    runtime=$(ldd "$engine" | awk '$1 ~ /^lib(asan|clang_rt\.asan)/ { print $3; exit }')
    e2e_preload=${runtime:+$runtime:}$KEEP_LIBRARIES_LOADED
  fi
}

# One start of the X server; true once it answers.
e2e_try_x() {
  local _
  [ -n "$e2e_xvfb" ] && { kill "$e2e_xvfb" 2>/dev/null; wait "$e2e_xvfb" 2>/dev/null; }
  : >"$e2e_private/display"
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$e2e_private/display" 2>/dev/null &
  e2e_xvfb=$!
  for _ in $(seq 600); do
    [ -s "$e2e_private/display" ] && break
    kill -0 "$e2e_xvfb" 2>/dev/null || return 1
    sleep 0.05
  done
  [ -s "$e2e_private/display" ] || return 1
  export DISPLAY=:$(head -1 "$e2e_private/display")
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    kill -0 "$e2e_xvfb" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

e2e_cleanup() {
  [ -n "${engine_pid:-}" ] && kill -9 "$engine_pid" 2>/dev/null
  [ -n "${e2e_xvfb:-}" ] && { kill "$e2e_xvfb" 2>/dev/null; wait "$e2e_xvfb" 2>/dev/null; }
  rm -rf "$e2e_private"
}

# Starts the engine on $folder in the background (it runs the game of the folder it is invoked
# from) and waits for its window. Sets engine_pid and window.
e2e_start_engine() {
  ln -sf "$engine" "$folder/movra"
  LD_PRELOAD=$e2e_preload "$folder/movra" "$@" &
  engine_pid=$!
  window=
  local _
  for _ in $(seq 600); do
    # Only a mapped window: one the engine made and replaced on its way up is not its own.
    window=$(timeout 5 xdotool search --onlyvisible --pid "$engine_pid" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 "$engine_pid" 2>/dev/null || fail "the engine ended before showing its window"
    sleep 0.05
  done
  [ -n "$window" ] || { e2e_dump_stacks; fail "no window"; }
}

# Where each thread of the engine stands: tells a hang from a slow machine.
e2e_dump_stacks() {
  command -v gdb >/dev/null 2>&1 || return 0
  timeout 60 gdb -p "$engine_pid" -batch -ex 'thread apply all bt 25' 2>/dev/null |
    grep -E '^(Thread|#)'
}

# Moves the pointer to x y of the window, clicks the left button there and gives the engine
# half a second.
e2e_click_at() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.5
}

# Looks at the window's client area (R, G, B bytes, into $e2e_private/shot.rgb) until the
# picture has stayed the same for the given number of looks in a row, at most the given number
# of looks the given seconds apart. Needs import (e2e_require_tools import). Every look has a
# time limit: an X server that stops answering must fail the test, not hang it.
e2e_wait_still() {
  local needed=$1 tries=$2 pause=$3 last= now= same=0 _
  for _ in $(seq "$tries"); do
    timeout 10 import -window "$window" -depth 8 "rgb:$e2e_private/shot.rgb" 2>/dev/null || true
    now=$(md5sum <"$e2e_private/shot.rgb" 2>/dev/null)
    if [ -n "$now" ] && [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
    [ "$same" -ge "$needed" ] && return 0
    last=$now
    sleep "$pause"
  done
  return 0
}

# Writes to the given file the picture of the window's client area once it stays the same
# between two looks, or the last look after 80.
e2e_snapshot() {
  e2e_wait_still 1 80 0.25
  cp "$e2e_private/shot.rgb" "$1"
}

# Esc asks whether to quit; the box (a window other than the game's with the given caption) is
# answered with OK. On a loaded machine a key can reach the X server before the focus it was
# meant for: the keys are given again until the box comes and goes.
e2e_quit_through_box() {
  local caption=$1 box= i
  e2e_quit_caption=$caption
  timeout 5 xdotool windowfocus "$window"
  sleep 0.2
  timeout 5 xdotool key Escape
  for i in $(seq 600); do
    box=$(e2e_find_box "$caption")
    [ -n "$box" ] && break
    # Escape again only long after the first: sent to a box that is just opening it would
    # answer Cancel.
    if [ "$i" -eq 200 ]; then
      timeout 5 xdotool windowfocus "$window"
      sleep 0.2
      timeout 5 xdotool key Escape
    fi
    sleep 0.05
  done
  [ -n "$box" ] || fail "no quit question appeared"
  e2e_answer_box "$box"
}

# Gives the box the focus and OK.
e2e_answer_box() {
  timeout 5 xdotool windowfocus "$1" 2>/dev/null
  sleep 0.2
  timeout 5 xdotool key Return
}

# A window other than the game's whose name is the caption, when there is one.
e2e_find_box() {
  timeout 5 xwininfo -root -tree | grep -F " \"$1\": " | awk '{print $1}' |
    while read -r id; do [ $((id)) -ne $((window)) ] && echo "$id"; done | head -1
}

# Waits for the engine to end and checks that it ended with 0. While it runs on with the quit
# question still up (its OK went elsewhere), the box is answered again.
e2e_wait_for_clean_end() {
  local i code box
  for i in $(seq 600); do
    kill -0 "$engine_pid" 2>/dev/null || break
    if [ $((i % 100)) -eq 0 ] && [ -n "${e2e_quit_caption:-}" ]; then
      box=$(e2e_find_box "$e2e_quit_caption")
      [ -n "$box" ] && e2e_answer_box "$box"
    fi
    sleep 0.05
  done
  if kill -0 "$engine_pid" 2>/dev/null; then
    e2e_dump_stacks
    fail "the engine is still running after OK"
  fi
  wait "$engine_pid"
  code=$?
  engine_pid=
  [ "$code" -eq 0 ] || fail "the engine ended with $code"
}
