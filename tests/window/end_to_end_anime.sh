#!/usr/bin/env bash
# The sample game's animated sprite in the real program under a private X server, started with
# the software-renderer switch. The sprite comes at the second click: a picture is taken once
# the first click's picture has settled, then pictures while the sprite's program runs, then
# once the picture has settled again; then the game is quit through Esc and OK and must end
# cleanly.
# Usage: end_to_end_anime.sh <engine executable> <program folder> <box caption> <out folder>
# Writes <out folder>/first.rgb, early_0.rgb ... early_11.rgb (every 0.2 s after the second
# click) and settled.rgb: 800 x 600 pixels of 3 bytes (R, G, B).
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 out=$4
source "$(dirname "$0")/x_session.sh"

e2e_require_tools import
e2e_start_x
e2e_start_engine /B
xdotool windowfocus "$window"
sleep 1
e2e_click_at 400 300
e2e_snapshot "$out/first.rgb"
xdotool click 1
for n in $(seq 0 11); do
  import -window "$window" -depth 8 "rgb:$out/early_$n.rgb" 2>/dev/null || true
  sleep 0.2
done
e2e_snapshot "$out/settled.rgb"
e2e_quit_through_box "$caption"
e2e_wait_for_clean_end
echo "ok"
