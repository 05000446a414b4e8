#!/usr/bin/env bash
# The sample game's animated sprite in the real program under a private X server, started with
# the software-renderer switch. The sprite comes at the second click: a picture is taken once
# the first click's picture has settled, then pictures while the sprite's program runs, then
# once the picture has settled again; then the game is quit through Esc and OK and must end
# cleanly.
# Usage: end_to_end_anime.sh <engine executable> <program folder> <box caption> <out folder>
# Writes <out folder>/first.rgb, early_0.rgb, early_1.rgb ... (each picture that differed from
# the one before, from the second click on) and settled.rgb: 800 x 600 pixels of 3 bytes (R, G,
# B).
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 out=$4
source "$(dirname "$0")/x_session.sh"

e2e_require_tools
e2e_start_x
e2e_start_engine /B
e2e_focus "$window"
e2e_wait_settled "the scene"
e2e_click_at 400 300 "the first click's pictures"
cp "$e2e_shot" "$out/first.rgb"
# The second click: pictures are taken one after the other while the sprite's program runs,
# until the picture has settled.
cp "$e2e_shot" "$e2e_private/before_star.rgb"
timeout 10 xdotool click 1
e2e_wait_changed "the star of the second click" "$e2e_private/before_star.rgb"
n=0 same=0 end=$(e2e_deadline 60)
cp "$e2e_shot" "$out/early_0.rgb"
while [ "$same" -lt 3 ]; do
  e2e_before "$end" || fail "waited 60 s for the star's program to end: the picture did not settle"
  e2e_look || continue
  if cmp -s "$e2e_shot" "$out/early_$n.rgb"; then
    same=$((same + 1))
  else
    same=0
    n=$((n + 1))
    cp "$e2e_shot" "$out/early_$n.rgb"
  fi
done
cp "$e2e_shot" "$out/settled.rgb"
e2e_quit_through_box "$caption"
e2e_wait_for_clean_end
echo "ok"
