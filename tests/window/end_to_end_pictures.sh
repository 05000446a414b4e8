#!/usr/bin/env bash
# Shows a small game in the real program under a private X server: its top part is a flattened
# picture that stands still, its bottom part a picture that quakes while the game waits for a
# click. Two pictures of the window are taken: the first once the top part has settled, the
# second once the bottom part has moved since the first (or once the whole picture has stayed
# the same for two seconds, when it does not move). Then the game is quit through Esc and OK
# and must end cleanly.
# Usage: end_to_end_pictures.sh <engine executable> <program folder> <box caption> <out folder>
#        <rows that stand still> [engine arguments...]
# Writes <out folder>/first.rgb and second.rgb: 800 x 600 pixels of 3 bytes (R, G, B).
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 out=$4 still_rows=$5
shift 5
source "$(dirname "$0")/x_session.sh"

still_bytes=$((still_rows * 800 * 3))

# The fingerprint of the still rows, or of the rows below them, of a picture.
top_of() { head -c "$still_bytes" "$1" | md5sum; }
bottom_of() { tail -c +$((still_bytes + 1)) "$1" | md5sum; }

# True once the top part is shown (not the black of a window still waiting for its first frame)
# and the same in two looks in a row: the scenario has flattened it.
blank=$(head -c "$still_bytes" /dev/zero | md5sum)
last_top=
top_settled() {
  local now
  e2e_look && [ -s "$e2e_shot" ] || return 1
  now=$(top_of "$e2e_shot")
  [ "$now" != "$blank" ] && [ "$now" = "$last_top" ] && return 0
  last_top=$now
  return 1
}

# True once the bottom part has moved since the first picture, or once the whole picture has
# stayed the same for two seconds (a renderer that does not quake: a quake moves every frame).
still_since=
last_look=
bottom_moved_or_settled() {
  local now
  e2e_look && [ -s "$e2e_shot" ] || return 1
  [ "$(bottom_of "$e2e_shot")" != "$(bottom_of "$out/first.rgb")" ] && return 0
  now=$(md5sum <"$e2e_shot")
  if [ "$now" != "$last_look" ]; then
    last_look=$now
    still_since=$(e2e_still_mark)
    return 1
  fi
  e2e_held_since "$still_since" 2
}

e2e_require_tools
e2e_start_x
e2e_start_engine "$@"
e2e_focus "$window"
e2e_wait_for "the flattened top part, shown and still" 60 top_settled
cp "$e2e_shot" "$out/first.rgb"
e2e_wait_for "the bottom part to move on, or the whole picture to settle" 60 bottom_moved_or_settled
cp "$e2e_shot" "$out/second.rgb"

e2e_quit_through_box "$caption"
e2e_wait_for_clean_end
echo "ok"
