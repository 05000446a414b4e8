#!/usr/bin/env bash
# The sample game's animated sprite in the real program under a private X server, started with
# the software-renderer switch. The sprite comes at the second click: a picture is taken once
# the first click's picture has settled, then pictures while the sprite's program runs, until
# the sprite rests where it was made; then the game is quit through Esc and OK and must end
# cleanly.
# Usage: end_to_end_anime.sh <engine executable> <program folder> <box caption> <out folder>
#        <x> <y> <edge>   (the square the sprite rests in)
# Writes <out folder>/first.rgb, early_0.rgb, early_1.rgb ... (each picture that differed from
# the one before, from the second click on) and settled.rgb: 800 x 600 pixels of 3 bytes (R, G,
# B).
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 out=$4 rest_x=$5 rest_y=$6 rest_edge=$7
source "$(dirname "$0")/x_session.sh"

# Where the last look differs from the picture before the star came: "away" (somewhere outside
# the square the star rests in), "rest" (only within it) or "none".
star_place() {
  [ "$(stat -c %s "$e2e_shot")" -eq $((800 * 600 * 3)) ] || { echo away; return; }
  cmp -l "$out/first.rgb" "$e2e_shot" |
    awk -v x0="$rest_x" -v y0="$rest_y" -v edge="$rest_edge" '
      { p = int(($1 - 1) / 3); x = p % 800; y = int(p / 800)
        if (x < x0 || x >= x0 + edge || y < y0 || y >= y0 + edge) { away = 1; exit }
        n++ }
      END { print away ? "away" : n ? "rest" : "none" }'
}

# True once the star has been seen away from its square and is back in it alone, in a picture
# that has stayed the same for half a second.
star_back_at_rest() {
  [ -n "$left" ] && [ "$place" = rest ] && e2e_held_since "$since" 0.5
}

e2e_require_tools
e2e_start_x
e2e_start_engine /B
e2e_focus "$window"
e2e_wait_settled "the scene"
e2e_click_at 400 300 "the first click's pictures"
cp "$e2e_shot" "$out/first.rgb"
# The second click: pictures are taken one after the other while the sprite's program runs,
# until the sprite has moved and come back to rest. A picture that merely holds still is not
# enough: a busy machine can leave the game without a frame for a while in the middle of the
# program.
cp "$e2e_shot" "$e2e_private/before_star.rgb"
timeout 10 xdotool click 1
e2e_wait_changed "the star of the second click" "$e2e_private/before_star.rgb"
cp "$e2e_shot" "$out/early_0.rgb"
n=0 since=$(e2e_still_mark) end=$(e2e_deadline 60) place=$(star_place) left=
[ "$place" = away ] && left=yes
until star_back_at_rest; do
  e2e_before "$end" ||
    fail "waited 60 s for the star to leave its place and rest there again, all else as before"
  e2e_look || continue
  if ! cmp -s "$e2e_shot" "$out/early_$n.rgb"; then
    n=$((n + 1))
    cp "$e2e_shot" "$out/early_$n.rgb"
    since=$(e2e_still_mark) place=$(star_place)
    [ "$place" = away ] && left=yes
  fi
done
cp "$e2e_shot" "$out/settled.rgb"
e2e_quit_through_box "$caption"
e2e_wait_for_clean_end
echo "ok"
