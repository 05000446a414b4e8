#!/usr/bin/env bash
# The engine killed while its quit question is up: the box, which the system shows from a
# process of its own, must end with the engine and not stay on the screen.
# Usage: end_to_end_killed_box.sh <engine executable> <program folder> <box caption>
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3
source "$(dirname "$0")/x_session.sh"

e2e_require_tools pgrep
e2e_start_x
e2e_start_engine /B
e2e_ask_quit "$caption"
# The processes the engine started for the box.
children=$(pgrep -P "$engine_pid" | tr '\n' ' ')
[ -n "$children" ] || fail "the box has no process of its own to check"

kill -9 "$engine_pid"
wait "$engine_pid" 2>/dev/null
engine_pid=

# A process that is gone, or only waits to be reaped, is no longer on the screen.
running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}
box_gone() {
  local pid
  left=
  for pid in $children; do running "$pid" && left="$left $pid"; done
  [ -z "$left" ] && [ -z "$(e2e_find_box "$caption")" ]
}
e2e_poll_quietly 10 box_gone
[ -z "$left" ] ||
  { kill -9 $left 2>/dev/null; fail "the box's process outlived the engine by 10 s:$left"; }
[ -z "$(e2e_find_box "$caption")" ] ||
  fail "the box is still on the screen 10 s after the engine's end"
echo "ok"
