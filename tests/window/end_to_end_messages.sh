#!/usr/bin/env bash
# Plays the sample game's story in the real program under a private X server, three times on
# the same save folder. Each run answers the question of the third click, and the story
# follows. The first run clicks through its three lines and takes a picture of the
# window before the story, while each line waits for its click, and after the window has gone.
# The second run holds Ctrl: the lines, read by now, run by without a click. In the third run
# the Up key switches auto mode on during the first line: the lines go on by themselves. Each run is quit
# through Esc and OK and must end cleanly; its syssave.dat counts the runs that reached the
# story's end.
# Usage: end_to_end_messages.sh <engine executable> <program folder> <box caption> <out folder>
# Writes <out folder>/line_0.rgb ... line_2.rgb and after.rgb (800 x 600 pixels of 3 bytes: R,
# G, B) and syssave_1.dat ... syssave_3.dat, the save folder's syssave.dat after each run.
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

# A run up to the question of the third click.
start_run() {
  e2e_start_engine /B  # the software renderer, without the Direct3D attempt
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

start_run
answer
for n in 0 1 2; do
  e2e_snapshot "$out/line_$n.rgb"
  e2e_click_at 700 300
done
e2e_snapshot "$out/after.rgb"
end_run

start_run
xdotool keydown Control_L
answer
wait_for_story_end 3
xdotool keyup Control_L
end_run

start_run
answer
sleep 1
xdotool key Up  # during the first line: a click would switch auto mode off again
# Auto mode goes on clicking through the sample game's clicks after the story, so the picture
# never settles: the three lines are given a fixed time.
sleep 12
end_run
echo "ok"
