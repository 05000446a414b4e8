#!/usr/bin/env bash
# The sample game's weather in the real program (on the Direct3D renderer it takes by itself)
# under a private X server. The run answers the question of the third click and clicks through
# the story, then takes a picture of the settled scene. The fourth click brings the snow: once
# flakes are seen in the sky, pictures are taken, each of another frame than the one before.
# The fifth brings the petals and the shake: once petals are seen, the same. The
# sixth stops the weather: once the ground has gone and the picture has settled, a picture, and
# one more look. Then the game is quit through Esc and OK and must end cleanly.
# Usage: end_to_end_weather.sh <engine executable> <program folder> <box caption> <out folder>
# Writes <out folder>/before.rgb, snow_0.rgb ... snow_3.rgb, petals_0.rgb ... petals_3.rgb,
# after.rgb and after_later.rgb: 800 x 600 pixels of 3 bytes (R, G, B).
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 out=$4
source "$(dirname "$0")/x_session.sh"

shot=
look() {
  shot=$e2e_private/look.rgb
  timeout 10 import -window "$window" -depth 8 "rgb:$shot" 2>/dev/null || : >"$shot"
}

# The R, G and B of a pixel of the last look, as three numbers.
pixel() {
  od -An -tu1 -j $((($2 * 800 + $1) * 3)) -N3 "$shot" 2>/dev/null
}

# Looks at the window until the given test of the look holds; fails, saying what it waited
# for, after 240 looks.
wait_for() {
  local what=$1 _
  shift
  for _ in $(seq 240); do
    look
    "$@" && return 0
    sleep 0.25
  done
  fail "no $what"
}

# The snowy ground stands at the bottom: its light checker at (2, 560).
ground_gone() { [ -s "$shot" ] && [ "$(pixel 2 560 | tr -s ' ')" != " 232 236 244" ]; }
# At least 50 pixels of the sky above the ground pass the given test of R, G, B ($4, $5, $6)
# but did not pass it (on $1, $2, $3) before the weather.
sky_shows() {
  local n rows=$((500 * 800 * 3))
  n=$(paste -d ' ' <(head -c $rows "$out/before.rgb" | od -An -v -tu1 -w3) \
        <(head -c $rows "$shot" | od -An -v -tu1 -w3) | awk "$1 { n++ } END { print n + 0 }")
  [ "$n" -ge 50 ]
}
flakes_shown() {
  sky_shows '$4 > 200 && $5 > 200 && $6 > 200 && !($1 > 200 && $2 > 200 && $3 > 200)'
}
petals_shown() {
  sky_shows '$4 > 220 && $4 - $5 > 50 && $6 > $5 && $6 > 140 &&
             !($1 > 220 && $1 - $2 > 50 && $3 > $2 && $3 > 140)'
}

# Pictures of four frames one after the other: each look waits for a picture other than the
# one before.
take_frames() {
  local n previous=
  for n in 0 1 2 3; do
    wait_for "new frame after $1_$((n - 1))" frame_is_new "$previous"
    cp "$shot" "$out/$1_$n.rgb"
    previous=$out/$1_$n.rgb
  done
}
frame_is_new() { [ -s "$shot" ] && { [ -z "$1" ] || ! cmp -s "$shot" "$1"; }; }

e2e_require_tools import
e2e_start_x
e2e_start_engine
xdotool windowfocus "$window"
sleep 1
for _ in 1 2 3; do e2e_click_at 700 560; done
e2e_click_at 400 324  # the question's first line; the story follows
for _ in 0 1 2; do
  e2e_snapshot "$e2e_private/line.rgb"
  e2e_click_at 700 300
done
# The story's window fades away; then nothing moves.
e2e_wait_still 4 120 0.3
cp "$e2e_private/shot.rgb" "$out/before.rgb"

e2e_click_at 700 300
wait_for "flakes in the sky" flakes_shown
take_frames snow

e2e_click_at 700 300
wait_for "petals in the sky" petals_shown
take_frames petals

e2e_click_at 700 300
wait_for "end of the ground" ground_gone
e2e_wait_still 4 120 0.3
cp "$e2e_private/shot.rgb" "$out/after.rgb"
look
cp "$shot" "$out/after_later.rgb"

e2e_quit_through_box "$caption"
e2e_wait_for_clean_end
echo "ok"
