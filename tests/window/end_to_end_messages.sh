#!/usr/bin/env bash
# Plays the sample game's story in the real program under a private X server, four times on
# the same save folder. Each run answers the question of the third click, and the story
# follows. The first run (software renderer) and the second (the Direct3D renderer the program
# takes by itself) click through the three lines and take a picture of the window while each
# line waits for its click, and after the window has gone. The third run holds Ctrl: the lines,
# read by now, run by without a click. In the fourth run the Up key switches auto mode on during
# the first line: the lines go on by themselves. Each run is quit through Esc and OK and must
# end cleanly; its syssave.dat counts the runs that reached the story's end.
# Usage: end_to_end_messages.sh <engine executable> <program folder> <box caption> <out folder>
# Writes <out folder>/line_0.rgb ... line_2.rgb and after.rgb of the first run, d3d_line_0.rgb
# ... d3d_after.rgb of the second (800 x 600 pixels of 3 bytes: R, G, B) and syssave_1.dat ...
# syssave_4.dat, the save folder's syssave.dat after each run.
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 out=$4
source "$(dirname "$0")/x_session.sh"

# Waits, after at least the given seconds, until the window's picture stays the same for three
# seconds, more than three of the click mark's blinks: the story has ended and its window has
# gone. On a loaded machine skipped lines take longer than on a quiet one. Gives up after 60 s
# more; the story count in syssave.dat then tells.
wait_for_story_end() {
  sleep "$1"
  e2e_wait_still 6 120 0.5
}

# A run up to the question of the third click, with the given switches (/B: the software
# renderer, without the Direct3D attempt).
start_run() {
  e2e_start_engine "$@"
  xdotool windowfocus "$window"
  sleep 1
  e2e_click_at 700 560
  e2e_click_at 700 560
  e2e_click_at 700 560
}

# The question's first line: its branch, then the story.
answer() {
  e2e_click_at 400 324
}

end_run() {
  e2e_quit_through_box "$caption"
  e2e_wait_for_clean_end
  run=$((run + 1))
  cp "$folder/save/syssave.dat" "$out/syssave_$run.dat"
}

e2e_require_tools import
e2e_start_x
run=0

# The story clicked through, its pictures written with the given prefix.
click_through_story() {
  for n in 0 1 2; do
    e2e_snapshot "$out/${1}line_$n.rgb"
    e2e_click_at 700 300
  done
  e2e_snapshot "$out/${1}after.rgb"
}

start_run /B
answer
click_through_story ""
end_run

start_run
answer
click_through_story d3d_
end_run

start_run /B
xdotool keydown Control_L
answer
wait_for_story_end 3
xdotool keyup Control_L
end_run

start_run /B
answer
sleep 1
xdotool key Up  # during the first line: a click would switch auto mode off again
# Auto mode goes on clicking through the sample game's clicks after the story, so the picture
# never settles: the three lines are given a fixed time.
sleep 12
end_run
echo "ok"
