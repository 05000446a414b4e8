#!/usr/bin/env bash
# Shows a small game in the real program under a private X server: its top part is a flattened
# picture that stands still, its bottom part a picture that quakes while the game waits for a
# click. Two pictures of the window are taken: the first once the top part has settled, the
# second once the bottom part has moved since the first (or after the last look when it does not
# move). Then the game is quit through Esc and OK and must end cleanly.
# Usage: end_to_end_pictures.sh <engine executable> <program folder> <box caption> <out folder>
#        <rows that stand still> [engine arguments...]
# Writes <out folder>/first.rgb and second.rgb: 800 x 600 pixels of 3 bytes (R, G, B).
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 out=$4 still_rows=$5
shift 5
source "$(dirname "$0")/x_session.sh"

still_bytes=$((still_rows * 800 * 3))

# Takes a picture of the window into the given file.
look() {
  timeout 10 import -window "$window" -depth 8 "rgb:$1" 2>/dev/null || true
}

# The fingerprint of the still rows, or of the rows below them, of a picture.
top_of() { head -c "$still_bytes" "$1" | md5sum; }
bottom_of() { tail -c +$((still_bytes + 1)) "$1" | md5sum; }

e2e_require_tools import
e2e_start_x
e2e_start_engine "$@"
xdotool windowfocus "$window"

# The top part settles once the scenario has flattened it: shown (not the black of a window
# still waiting for its first frame) and the same in two looks.
blank=$(head -c "$still_bytes" /dev/zero | md5sum)
last=
for _ in $(seq 80); do
  look "$out/first.rgb"
  now=$(top_of "$out/first.rgb")
  [ -s "$out/first.rgb" ] && [ "$now" != "$blank" ] && [ "$now" = "$last" ] && break
  last=$now
  sleep 0.25
done

# The bottom part moves on by itself.
for _ in $(seq 40); do
  sleep 0.1
  look "$out/second.rgb"
  [ "$(bottom_of "$out/second.rgb")" != "$(bottom_of "$out/first.rgb")" ] && break
done

e2e_quit_through_box "$caption"
e2e_wait_for_clean_end
echo "ok"
