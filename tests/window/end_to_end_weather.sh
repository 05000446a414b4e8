#!/usr/bin/env bash
# The sample game's weather in the real program (on the Direct3D renderer it takes by itself)
# under a private X server. The run answers the question of the third click and clicks through
# the story, then takes a picture of the settled scene. The fourth click brings the snow and the
# rain: the look in which flakes are seen in the sky is kept, and three more, each of another
# frame than the one before. The fifth brings the petals and the shake: once petals are seen,
# the same. The sixth stops the weather: once the ground has gone and the picture has settled, a
# picture, and one more look. Then the game is quit through Esc and OK and must end cleanly.
# Usage: end_to_end_weather.sh <engine executable> <program folder> <box caption> <out folder>
# Writes <out folder>/before.rgb, snow_0.rgb ... snow_3.rgb, petals_0.rgb ... petals_3.rgb,
# after.rgb and after_later.rgb: 800 x 600 pixels of 3 bytes (R, G, B).
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 out=$4
source "$(dirname "$0")/x_session.sh"
source "$(dirname "$0")/sample_story.sh"

# The R, G and B of a pixel of the last look, as three numbers.
pixel() {
  od -An -tu1 -j $((($2 * 800 + $1) * 3)) -N3 "$e2e_shot" 2>/dev/null
}

# Looks at the window until the given test of the look holds; fails, saying what it waited
# for, after a minute.
wait_for() {
  local what=$1
  shift
  e2e_wait_for "$what" 60 look_and "$@"
}
look_and() { e2e_look && [ -s "$e2e_shot" ] && "$@"; }

# The snowy ground stands at the bottom: its light checker at (2, 560).
ground_gone() { [ "$(pixel 2 560 | tr -s ' ')" != " 232 236 244" ]; }
flakes_shown() { story_flakes_shown "$out/before.rgb"; }
petals_shown() { story_petals_shown "$out/before.rgb"; }

# Pictures of four frames one after the other, the first the look that showed the weather: each
# later look waits for a picture other than the one before.
take_frames() {
  local n previous=$out/$1_0.rgb
  cp "$e2e_shot" "$previous"
  for n in 1 2 3; do
    wait_for "a new frame after $1_$((n - 1))" frame_is_new "$previous"
    cp "$e2e_shot" "$out/$1_$n.rgb"
    previous=$out/$1_$n.rgb
  done
}
frame_is_new() { ! cmp -s "$e2e_shot" "$1"; }

e2e_require_tools
e2e_start_x
e2e_start_engine
e2e_focus "$window"
story_to_question
story_answer
# The story's window fades away; then nothing moves.
story_click_through
cp "$e2e_shot" "$out/before.rgb"

e2e_click_at 700 300
wait_for "flakes in the sky" flakes_shown
take_frames snow

e2e_click_at 700 300
wait_for "petals in the sky" petals_shown
take_frames petals

e2e_click_at 700 300
wait_for "the end of the ground" ground_gone
e2e_wait_settled "the scene once the weather has stopped"
cp "$e2e_shot" "$out/after.rgb"
e2e_look || : >"$e2e_shot"
cp "$e2e_shot" "$out/after_later.rgb"

e2e_quit_through_box "$caption"
e2e_wait_for_clean_end
echo "ok"
