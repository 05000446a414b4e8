# The steps every end-to-end script shares, sourced by them: a private X server, the engine
# started on a program folder (with the shim that keeps run-time loaded libraries, so the leak
# check sees what they hold), its window found, its picture looked at, the quit question
# answered, its end awaited.
# The caller sets engine and folder before e2e_start_engine.
# Environment: KEEP_LIBRARIES_LOADED  the shim the engine runs with (see keep_libraries_loaded.c)
#
# Every wait here is for something the script can see (the window, a picture, a pixel, a file,
# the engine's end), with a time limit; a wait that runs out fails the script and says what it
# waited for. No step sleeps for a fixed time in the hope that the engine has got somewhere.

e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() { echo "FAIL: $*"; exit 1; }

# Exit status 77 (the test skips itself) when the X server or the X tools are missing.
e2e_require_tools() {
  local tool
  local look=import
  [ -n "${E2E_X_LOOK:-}" ] && look=$E2E_X_LOOK
  for tool in Xvfb xdotool xwininfo xdpyinfo "$look" "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool is missing"; exit 77; }
  done
  # The system's message boxes draw with the core X fonts.
  [ -e /usr/share/fonts/X11/misc/fonts.dir ] || { echo "skip: no core X fonts"; exit 77; }
}

# Private places for this run: the X server picks a free display itself, and the engine's
# single-instance lock lives in a runtime folder of its own. Sets e2e_private.
e2e_start_x() {
  e2e_private=$(mktemp -d)
  e2e_shot=$e2e_private/shot.rgb
  engine_pid=
  e2e_xvfb=
  trap e2e_cleanup EXIT
  # Servers started at the same moment by other tests can race for one display number, and the
  # loser ends: start another.
  local attempt
  for attempt in 1 2 3 4 5; do
    e2e_try_x && break
    [ "$attempt" -eq 5 ] && fail "the X server did not start"
    sleep 0.$((RANDOM % 10))  # apart from the server that won
  done
  export XDG_RUNTIME_DIR=$e2e_private
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  export LSAN_OPTIONS=suppressions=$e2e_here/end_to_end.supp:print_suppressions=0${E2E_LSAN_OPTIONS:+:$E2E_LSAN_OPTIONS}
  # The sanitizer runtime's record of dynamic thread-local blocks can hold a range that is not
  # one (seen on the main thread of the software renderer: 0x1198 up to 0x180000229a), and the
  # leak check at the end then reads it and dies. Without the record those blocks are looked
  # at as any heap block: what only they hold would be reported as a leak, never hidden.
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0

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
  [ -n "$e2e_xvfb" ] && { kill "$e2e_xvfb" 2>/dev/null; wait "$e2e_xvfb" 2>/dev/null; }
  : >"$e2e_private/display"
  # -noreset: by default the server starts itself over when its last client leaves, and for that
  # moment refuses new ones; a script that quits the engine and starts it again (or a tool that
  # connects in between) would then meet a display that cannot be opened, and the engine's
  # window system finds no display to draw on.
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset >"$e2e_private/display" 2>/dev/null &
  e2e_xvfb=$!
  e2e_poll_quietly 30 e2e_x_answers
}

e2e_x_answers() {
  kill -0 "$e2e_xvfb" 2>/dev/null || return 2
  [ -s "$e2e_private/display" ] || return 1
  export DISPLAY=:$(head -1 "$e2e_private/display")
  timeout 5 xdpyinfo >/dev/null 2>&1
}

e2e_cleanup() {
  [ -n "${engine_pid:-}" ] && kill -9 "$engine_pid" 2>/dev/null
  [ -n "${e2e_xvfb:-}" ] && { kill "$e2e_xvfb" 2>/dev/null; wait "$e2e_xvfb" 2>/dev/null; }
  rm -rf "$e2e_private"
}

# Seconds since the epoch, with microseconds.
e2e_now() { echo "${EPOCHREALTIME/,/.}"; }

# --- Holding still. A picture that has not changed for a while shows a game at rest only if
# the game could have drawn in that while: on a busy machine the engine can go without the
# processor for longer than any wait here, in the middle of a fade or a sprite's program. So a
# still picture counts as at rest once both the given seconds have passed and the engine's
# threads have been given the processor a number of times since (the kernel counts each
# thread's turns on the processor: an engine at rest takes about a hundred a second, one that
# draws more). A script without an engine counts the seconds only.
e2e_rest_turns=${E2E_REST_TURNS:-50}

# The engine's turns on the processor so far (all its threads), or 0 without an engine.
e2e_engine_turns() {
  local total=0 file ran waited turns
  if [ -n "${engine_pid:-}" ]; then
    for file in /proc/"$engine_pid"/task/*/schedstat; do
      read -r ran waited turns <"$file" 2>/dev/null && total=$((total + turns))
    done
  fi
  echo "$total"
}

# A mark of the moment a picture was first seen as it is now: "<time> <engine turns>".
e2e_still_mark() { echo "$(e2e_now) $(e2e_engine_turns)"; }

# True once the given seconds have passed since the mark and the engine (if any) has had its
# turns since.
e2e_held_since() {
  local mark=$1 seconds=$2 turns
  read -r -a mark <<<"$mark"
  e2e_before "$(e2e_after "${mark[0]}" "$seconds")" && return 1
  [ -z "${engine_pid:-}" ] && return 0
  turns=$(e2e_engine_turns)
  # An engine that has ended takes no more turns: its last picture stands.
  kill -0 "$engine_pid" 2>/dev/null || return 0
  [ $((turns - ${mark[1]:-0})) -ge "$e2e_rest_turns" ]
}
# Times are "<seconds>.<six digits>"; they are compared and added in microseconds by the shell
# itself, as the waits do it many times a second.
e2e_micros() {
  local whole=${1%%.*} fraction=
  [[ $1 == *.* ]] && fraction=${1#*.}
  fraction=${fraction}000000
  echo $((10#${whole:-0} * 1000000 + 10#${fraction:0:6}))
}
e2e_before() { [ "$(e2e_micros "$(e2e_now)")" -lt "$(e2e_micros "$1")" ]; }
# The time the given seconds after the given time.
e2e_after() {
  local end=$(($(e2e_micros "$1") + $(e2e_micros "$2")))
  printf '%d.%06d' $((end / 1000000)) $((end % 1000000))
}
e2e_deadline() { e2e_after "$(e2e_now)" "$1"; }

# Runs the command until it succeeds, at most the given seconds; false when time ran out or
# the command returned 2 (it will never succeed).
e2e_poll_quietly() {
  local limit=$1 end status
  shift
  end=$(e2e_deadline "$limit")
  while :; do
    "$@"
    status=$?
    [ "$status" -eq 0 ] && return 0
    [ "$status" -eq 2 ] && return 1
    e2e_before "$end" || return 1
    sleep 0.05
  done
}

# Runs the command until it succeeds, at most the given seconds; fails the script, saying what
# it waited for, when time runs out or the engine ends first.
# Usage: e2e_wait_for "<what>" <seconds> <command...>
e2e_wait_for() {
  local what=$1 limit=$2 end
  shift 2
  end=$(e2e_deadline "$limit")
  while ! "$@"; do
    if [ -n "${engine_pid:-}" ] && ! kill -0 "$engine_pid" 2>/dev/null; then
      "$@" && return 0
      fail "the engine ended while the test waited for $what"
    fi
    if ! e2e_before "$end"; then
      [ -n "${engine_pid:-}" ] && e2e_dump_stacks
      # A script may say more of what it saw while it waited.
      declare -F e2e_tell_wait >/dev/null && e2e_tell_wait
      fail "waited ${limit} s for $what"
    fi
    sleep 0.05
  done
}

# Starts the engine on $folder in the background (it runs the game of the folder it is invoked
# from) and waits until its window is shown. The engine makes one window, hidden until it can
# draw, and keeps it to its end: it is found by the process at once, and there must never be a
# second. Sets engine_pid and window.
e2e_start_engine() {
  ln -sf "$engine" "$folder/movra"
  LD_PRELOAD=$e2e_preload "$folder/movra" "$@" &
  engine_pid=$!
  window=
  e2e_wait_for "the engine's window" 60 e2e_find_engine_window
  e2e_wait_for "the engine's window to be shown" 30 e2e_window_shown
}

# The engine's windows (those that carry its process id), one a line.
e2e_engine_windows() {
  timeout 5 xdotool search --pid "$engine_pid" 2>/dev/null
}

# True once the engine has a window; sets window. Fails when it has more than one, or when the
# one it has is not the one found before.
e2e_find_engine_window() {
  local found count
  found=$(e2e_engine_windows)
  count=$(printf '%s' "$found" | grep -c .)
  [ "$count" -eq 0 ] && return 1
  [ "$count" -eq 1 ] || fail "the engine has $count windows: $(echo $found)"
  [ -z "$window" ] || [ "$found" = "$window" ] || fail "the engine's window $window was replaced by $found"
  window=$found
}

e2e_window_shown() {
  timeout 5 xwininfo -id "$window" 2>/dev/null | grep -q "Map State: IsViewable"
}

# Notes from now on every window that comes and goes on the screen (the root window's
# substructure events, through xev), once xev is surely listening: a mark set on the root window
# has reached its notes.
e2e_watch_windows() {
  e2e_root_events=$e2e_private/root_events
  timeout 600 xev -root -event substructure -event property >"$e2e_root_events" 2>/dev/null &
  e2e_wait_for "xev listening to the root window" 30 e2e_root_mark_seen
}

e2e_root_mark_seen() {
  timeout 5 xprop -root -f _E2E_MARK 8s -set _E2E_MARK ready 2>/dev/null
  grep -q "_E2E_MARK" "$e2e_root_events"
}

# The windows mapped on the screen since e2e_watch_windows (0x..., one a line, in order).
e2e_mapped_windows() {
  awk '/^MapNotify/ { map = 1; next }
       map { for (i = 1; i < NF; i++) if ($i == "window") { sub(",", "", $(i + 1)); print $(i + 1) }
             map = 0 }' "$e2e_root_events"
}

# Where each thread of the engine stands: tells a hang from a slow machine.
e2e_dump_stacks() {
  command -v gdb >/dev/null 2>&1 || return 0
  timeout 60 gdb -p "$engine_pid" -batch -ex 'thread apply all bt 25' 2>/dev/null |
    grep -E '^(Thread|#)'
}

# Gives the window the keyboard focus and returns once the X server says it has it.
e2e_focus() {
  timeout 10 xdotool windowfocus --sync "$1" 2>/dev/null ||
    fail "window $1 did not take the keyboard focus"
}

# --- Pictures. A look is one picture of the window's client area in $e2e_shot (R, G, B bytes,
# 800 x 600 for the engine's window). Every look has a time limit: an X server that stops
# answering must fail the test, not hang it.

e2e_look() {
  e2e_look_into "${1:-$window}" "$e2e_shot"
}

# One picture of a window (an id, or root for the whole screen) into the given file. The tests
# hand the scripts a small look program (E2E_X_LOOK): ImageMagick's import costs ten times as
# much, and the scripts look many times a second while they wait.
e2e_look_into() {
  if [ -n "${E2E_X_LOOK:-}" ]; then
    timeout 10 "$E2E_X_LOOK" "$1" "$2"
  else
    timeout 10 import -window "$1" -depth 8 "rgb:$2" 2>/dev/null
  fi
}

# The colour (rrggbb) of a pixel of the last look of a picture of the given width (default
# 800).
e2e_pixel() {
  od -An -tx1 -j $((($2 * ${3:-800} + $1) * 3)) -N3 "$e2e_shot" | tr -d ' \n'
}

# True when the last look shows more than one colour (a frame with something drawn on it). A
# colour's bytes deleted from the picture leave nothing only when every pixel is of it.
e2e_look_shows_something() {
  [ -s "$e2e_shot" ] || return 1
  local bytes
  bytes=$(od -An -to1 -N3 "$e2e_shot" | awk '{ printf "\\%s\\%s\\%s", $1, $2, $3 }')
  [ "$(tr -d "$bytes" <"$e2e_shot" | head -c 1 | wc -c)" -ne 0 ]
}

# Waits until the window's picture shows something and has stayed the same over three looks
# in a row and at least the given time (default half a second), the engine having had its turns
# meanwhile (see e2e_held_since); fails after the given seconds (default 60), saying what it
# waited for. The settled picture is in $e2e_shot.
# Usage: e2e_wait_settled "<what>" [seconds] [window] [seconds to stay the same]
e2e_wait_settled() {
  local what=$1 limit=${2:-60} target=${3:-$window} still=${4:-0.5} end last= now= same=0 since=
  end=$(e2e_deadline "$limit")
  while :; do
    if e2e_look "$target" && e2e_look_shows_something; then
      now=$(md5sum <"$e2e_shot")
    else
      now=
    fi
    if [ -n "$now" ] && [ "$now" = "$last" ]; then
      same=$((same + 1))
      [ "$same" -ge 2 ] && e2e_held_since "$since" "$still" && return 0
    else
      same=0
      since=$(e2e_still_mark)
    fi
    last=$now
    if [ -n "${engine_pid:-}" ] && ! kill -0 "$engine_pid" 2>/dev/null; then
      fail "the engine ended while the test waited for $what"
    fi
    e2e_before "$end" || fail "waited ${limit} s for $what: the picture did not settle"
    sleep 0.2
  done
}

# Waits until the window's picture differs from the given picture file; fails after the given
# seconds (default 30), saying what it waited for.
e2e_wait_changed() {
  local what=$1 reference=$2 limit=${3:-30}
  e2e_wait_for "$what (a change of the picture)" "$limit" e2e_look_differs "$reference"
}

e2e_look_differs() {
  e2e_look && [ -s "$e2e_shot" ] && ! cmp -s "$e2e_shot" "$1"
}

# Waits until a pixel of the window shows the given colour (rrggbb); fails after the given
# seconds (default 30), saying what it waited for. The look that showed it is in $e2e_shot.
e2e_wait_pixel() {
  local what=$1 x=$2 y=$3 colour=$4 limit=${5:-30}
  e2e_wait_for "$what (pixel $x,$y at $colour)" "$limit" e2e_look_pixel_is "$x" "$y" "$colour"
}

# Waits until a pixel of the window no longer shows the given colour.
e2e_wait_pixel_not() {
  local what=$1 x=$2 y=$3 colour=$4 limit=${5:-30}
  e2e_wait_for "$what (pixel $x,$y no longer at $colour)" "$limit" \
    e2e_look_pixel_is_not "$x" "$y" "$colour"
}

e2e_look_pixel_is() { e2e_look && e2e_pixel_near "$1" "$2" "$3"; }
e2e_look_pixel_is_not() { e2e_look && [ -s "$e2e_shot" ] && ! e2e_pixel_near "$1" "$2" "$3"; }

# True when a pixel of the last look lies within 4 steps of the colour (rrggbb) on each
# channel: blending an opaque picture may take a step or two off.
e2e_pixel_near() {
  local got
  got=$(e2e_pixel "$1" "$2")
  [ ${#got} -eq 6 ] || return 1
  awk -v a="$got" -v b="$3" 'function h(s) { return index("0123456789abcdef", substr(s, 1, 1)) * 16 + index("0123456789abcdef", substr(s, 2, 1)) - 17 }
    BEGIN { for (i = 1; i <= 5; i += 2) { d = h(substr(a, i, 2)) - h(substr(b, i, 2)); if (d > 4 || d < -4) exit 1 } }'
}

# True when rows first to last (inclusive) of the last look are those of the given picture (of
# the given width, default 800).
e2e_rows_match() {
  local row_bytes=$((${4:-800} * 3))
  [ -s "$e2e_shot" ] &&
    cmp -s -i $(($2 * row_bytes)) -n $((($3 - $2 + 1) * row_bytes)) "$1" "$e2e_shot"
}

# Gone: it waited a fixed number of looks and went on whether the picture had settled or not.
e2e_wait_still() {
  fail "e2e_wait_still is gone: wait with e2e_wait_settled \"<what>\" (see x_session.sh)"
}

# Writes to the given file the window's picture once it has settled (see e2e_wait_settled).
# Usage: e2e_snapshot <file> ["<what>"]
e2e_snapshot() {
  e2e_wait_settled "${2:-a settled picture for $1}"
  cp "$e2e_shot" "$1"
}

# Writes to the given file the window's picture once everything but one square has held still
# for half a second: for a scene where only a blinking mark moves (the story's click mark, which
# the settings keep from a run that quit inside the story).
# Usage: e2e_snapshot_but_square <file> "<what>" <x> <y> <size>
e2e_snapshot_but_square() {
  e2e_square_x=$3 e2e_square_y=$4 e2e_square_size=$5
  e2e_still_look=$e2e_private/still_but_square.rgb
  rm -f "$e2e_still_look"
  e2e_wait_for "$2 still but for the square at $3,$4" 60 e2e_still_but_square
  cp "$e2e_shot" "$1"
}

e2e_still_but_square() {
  e2e_look && [ "$(stat -c %s "$e2e_shot")" -eq $((800 * 600 * 3)) ] && e2e_look_shows_something ||
    return 1
  if [ ! -s "$e2e_still_look" ] || e2e_differs_outside_square "$e2e_still_look"; then
    cp "$e2e_shot" "$e2e_still_look"
    e2e_still_since=$(e2e_still_mark)
    return 1
  fi
  e2e_held_since "$e2e_still_since" 0.5
}

# True when a byte of the last look outside the square differs from the given picture.
e2e_differs_outside_square() {
  [ -n "$(e2e_first_difference "$1" "$e2e_square_x" "$e2e_square_y" \
    $((e2e_square_x + e2e_square_size)) $((e2e_square_y + e2e_square_size)))" ]
}

# Prints "x,y" of the first pixel of the last look (800 wide) that differs from the given
# picture outside the given areas (each left top right bottom, right and bottom excluded);
# prints nothing when there is none.
# Usage: e2e_first_difference <picture> [left top right bottom]...
e2e_first_difference() {
  local picture=$1
  shift
  cmp -l "$picture" "$e2e_shot" 2>/dev/null |
    awk -v areas="$*" \
      'BEGIN { n = split(areas, a, " ") }
       { p = int(($1 - 1) / 3); x = p % 800; y = int(p / 800)
         for (i = 1; i + 3 <= n; i += 4)
           if (x >= a[i] && x < a[i + 2] && y >= a[i + 1] && y < a[i + 3]) next
         print x "," y; exit }'
}

# --- Input. Each step returns once the X server has the input; what the engine makes of it is
# waited for by the caller, by what it shows.

# Moves the pointer to x y of the window and clicks the left button there. With a third
# argument, waits until the picture changes (the click's effect, which the argument names) and
# then settles again.
e2e_click_at() {
  local before=$e2e_private/before_click.rgb
  if [ -n "${3:-}" ]; then
    e2e_look && cp "$e2e_shot" "$before" || fail "no picture before the click for $3"
  fi
  timeout 10 xdotool mousemove --window "$window" "$1" "$2" click 1 || fail "the click at $1,$2"
  if [ -n "${3:-}" ]; then
    e2e_wait_changed "$3" "$before"
    e2e_wait_settled "$3"
  fi
}

# Esc asks whether to quit; the box (a window other than the game's with the given caption) is
# answered with OK. The keys go to the window that has the focus, which is made sure of first.
# A game that does not answer the window within half a second is not asked (it may be loading
# a picture on a slow machine): Esc is given again when no box has come after a while.
e2e_quit_through_box() {
  e2e_ask_quit "$1"
  e2e_answer_box "$e2e_box"
}

# Esc, until the quit question is up; sets e2e_box to its window.
e2e_ask_quit() {
  local caption=$1 attempt
  for attempt in 1 2 3; do
    e2e_focus "$window"
    timeout 10 xdotool key Escape
    e2e_poll_quietly 10 e2e_box_is_up "$caption" && return 0
    [ "$attempt" -eq 3 ] && { e2e_dump_stacks; fail "no quit question came after three Esc keys"; }
  done
}

e2e_box_is_up() {
  e2e_box=$(e2e_find_box "$1")
  [ -n "$e2e_box" ]
}

# Gives the box the focus and OK.
e2e_answer_box() {
  e2e_focus "$1"
  timeout 10 xdotool key Return
}

# A window other than the game's whose name is the caption, when there is one. xwininfo prints
# names in the characters of the locale: the caption is UTF-8, whatever the caller's locale.
e2e_find_box() {
  LC_ALL=C.UTF-8 timeout 5 xwininfo -root -tree | grep -F " \"$1\": " | awk '{print $1}' |
    while read -r id; do [ $((id)) -ne $((window)) ] && echo "$id"; done | head -1
}

# Waits for the engine to end and checks that it ended with 0.
e2e_wait_for_clean_end() {
  local code
  e2e_wait_for "the engine to end after OK" 30 e2e_engine_ended
  wait "$engine_pid"
  code=$?
  engine_pid=
  [ "$code" -eq 0 ] || fail "the engine ended with $code"
}

e2e_engine_ended() { ! kill -0 "$engine_pid" 2>/dev/null; }
