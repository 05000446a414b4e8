#!/usr/bin/env bash
# The sample game's particles in the real program (on the Direct3D renderer it takes by itself)
# under a private X server. The first run answers the question of the third click, so that the
# message window and its Save button are up, and takes a picture of the settled scene. The Left
# key sets off the shower of sparks: once sparks are seen about the middle, pictures of four
# frames, each another than the one before. The Left key again pans the camera by a timeline:
# once sparks are seen only on the left, four more. Save is pressed and the run is quit once the
# save file is there. The second run starts without sparks (a picture of it); Load is pressed,
# and once the sparks are seen on the left again, four more frames. Each run is quit through
# Esc and OK and must end cleanly.
# Usage: end_to_end_particles.sh <engine executable> <program folder> <box caption> <out folder>
# Writes <out folder>/before.rgb, shower_0.rgb ... shower_3.rgb, panned_0.rgb ... panned_3.rgb,
# started.rgb and loaded_0.rgb ... loaded_3.rgb: 800 x 600 pixels of 3 bytes (R, G, B); when a
# wait fails, last_look.rgb.
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 out=$4
source "$(dirname "$0")/x_session.sh"

save_button_x=56 load_button_x=144 buttons_y=22
saved=$folder/save/save000.sav
# Above the message window and below the buttons; the sparks' colour (0x20FFE0) where they are
# opaque enough: green high, red low, blue far above the background's.
top=70 bottom=430 panned_right=330 middle_left=250 middle_right=550

# How many pixels of the last look between columns $1 and $2 (right one excluded), in the
# rows from top to bottom, are spark-coloured.
sparks_between() {
  [ -s "$e2e_shot" ] || { echo 0; return; }
  tail -c +$((top * 800 * 3 + 1)) "$e2e_shot" | head -c $(((bottom - top) * 800 * 3)) |
    od -An -v -tu1 -w3 |
    awk -v x0="$1" -v x1="$2" '{ x = (NR - 1) % 800 }
      x >= x0 && x < x1 && $2 > 230 && $1 < 100 && $3 > 170 { n++ } END { print n + 0 }'
}
shower_in_middle() { [ "$(sparks_between "$middle_left" "$middle_right")" -ge 30 ]; }
shower_panned() {
  [ "$(sparks_between 0 "$panned_right")" -ge 30 ] &&
    [ "$(sparks_between "$panned_right" 800)" -eq 0 ]
}

# A look that passes the given test (a picture other than the given one first, when one is
# given). A look that fails is kept as last_look.rgb, to show what was there.
look_where() {
  local previous=$1 test=$2
  e2e_look && [ -s "$e2e_shot" ] && { [ -z "$previous" ] || ! cmp -s "$e2e_shot" "$previous"; } &&
    "$test" && return 0
  cp "$e2e_shot" "$out/last_look.rgb" 2>/dev/null
  return 1
}

# Pictures of four frames one after the other, each passing the given test: each look waits
# for a picture other than the one before.
take_frames() {
  local name=$1 test=$2 n previous=
  for n in 0 1 2 3; do
    e2e_wait_for "a new frame after ${name}_$((n - 1)) ($test)" 60 look_where "$previous" "$test"
    cp "$e2e_shot" "$out/${name}_$n.rgb"
    previous=$out/${name}_$n.rgb
  done
}

press() {
  e2e_focus "$window"
  timeout 10 xdotool key "$1" || fail "the key $1"
}

end_run() {
  e2e_quit_through_box "$caption"
  e2e_wait_for_clean_end
}

e2e_require_tools
e2e_start_x

e2e_start_engine
e2e_focus "$window"
e2e_wait_settled "the scene"
e2e_click_at 700 560 "the first click's pictures"
e2e_click_at 700 560 "the second click's star"
e2e_click_at 700 560 "the question of the third click"
# The branch leads to the story's first line, whose click mark blinks while it waits: the
# picture changes after the click but never settles, so what is waited for is the change, then
# everything but the mark holding still.
e2e_look && cp "$e2e_shot" "$out/question.rgb" || fail "no picture of the question"
timeout 10 xdotool mousemove --window "$window" 400 324 click 1 || fail "the click on the first line"
e2e_wait_changed "the branch of the first line" "$out/question.rgb"
timeout 10 xdotool mousemove --window "$window" 700 300 || fail "the pointer away"
e2e_snapshot_but_square "$out/before.rgb" "the story's first line" 744 560 24

press Left
e2e_wait_for "sparks about the middle" 60 look_where "" shower_in_middle
take_frames shower shower_in_middle
press Left
e2e_wait_for "sparks panned to the left" 60 look_where "" shower_panned
take_frames panned shower_panned

e2e_click_at "$save_button_x" "$buttons_y"
e2e_wait_for "Save to write save000.sav" 30 test -s "$saved"
end_run

e2e_start_engine
e2e_focus "$window"
# The first run quit inside the story, whose click mark the settings keep: it blinks at the
# start of the second run.
timeout 10 xdotool mousemove --window "$window" 700 300 || fail "the pointer away"
e2e_snapshot_but_square "$out/started.rgb" "the start of the second run" 744 560 24
e2e_click_at "$load_button_x" "$buttons_y"
timeout 10 xdotool mousemove --window "$window" 700 300 || fail "the pointer away"
e2e_wait_for "the loaded shower" 60 look_where "" shower_panned
take_frames loaded shower_panned
end_run
rm -f "$out/last_look.rgb"
echo "ok"
