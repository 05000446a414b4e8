#!/usr/bin/env bash
# Plays the sample game's question in the real program under a private X server: the third
# click of the run brings up two text choices; the second line is clicked where it stands on
# the screen, and a picture of the window is taken once its branch has shown its picture. The
# branch's settings slider is then dragged to the middle of its bar, which sets the music
# volume to 5000, and the game is quit through Esc and OK; it must end cleanly.
# Usage: end_to_end_controls.sh <engine executable> <program folder> <box caption> <out folder>
# Writes <out folder>/branch.rgb: 800 x 600 pixels of 3 bytes (R, G, B).
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 out=$4
source "$(dirname "$0")/x_session.sh"

e2e_require_tools
e2e_start_x
e2e_start_engine /B  # the software renderer, without the Direct3D attempt
e2e_focus "$window"
e2e_wait_settled "the scene"
e2e_click_at 700 560 "the first click's pictures"
e2e_click_at 700 560 "the second click's star"
e2e_click_at 700 560 "the question of the third click"
# The second line of the two. Its branch shows its square at once; the story that follows
# goes on moving (the window fades in, the line is revealed, the click mark blinks), so the
# wait is for the square itself: its corners and its middle.
e2e_click_at 400 372
branch_shown() {
  e2e_look && e2e_pixel_near 500 40 3050e0 && e2e_pixel_near 659 40 3050e0 &&
    e2e_pixel_near 500 199 3050e0 && e2e_pixel_near 659 199 3050e0 && e2e_pixel_near 580 120 3050e0
}
e2e_wait_for "the branch of the second line: its square" 30 branch_shown
cp "$e2e_shot" "$out/branch.rgb"
# The knob stands at the volume of 7000 (x 446 of the bar's 250 to 550, 20 wide); dragged by
# 56 pixels to the left it stands half way, its left edge (two pixels of 505860) at x 390. The
# game takes only the newest of the pointer moves it finds waiting, also those behind a press:
# moves that reach it together with the press are taken before it, as a hover. So the pointer
# goes on moving, as a player's hand does, until the knob is seen where the drag leaves it.
knob_seen_at_half() { e2e_look && e2e_pixel_near 390 208 505860 && e2e_pixel_near 392 208 d0d8e0; }
knob_at_half() {
  timeout 10 xdotool mousemove --window "$window" 430 208
  timeout 10 xdotool mousemove --window "$window" 400 208
  knob_seen_at_half
}
timeout 10 xdotool mousemove --window "$window" 456 208 mousedown 1
e2e_wait_for "the knob dragged half way" 30 knob_at_half
timeout 10 xdotool mouseup 1
# The story behind goes on moving: the knob is looked at itself.
e2e_wait_for "the knob at rest half way" 30 knob_seen_at_half
e2e_quit_through_box "$caption"
e2e_wait_for_clean_end
echo "ok"
