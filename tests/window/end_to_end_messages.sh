#!/usr/bin/env bash
# Plays the sample game's story in the real program under a private X server, four times on
# the same save folder. Each run answers the question of the third click, and the story
# follows. The first run (software renderer) and the second (the Direct3D renderer the program
# takes by itself) click through the three lines and take a picture of the window while each
# line waits for its click, and after the window has gone. The third run holds Ctrl: the lines,
# read by now, run by without a click. In the fourth run the Up key switches auto mode on during
# the first line: the lines go on by themselves, and Save is pressed once the next has come, its
# auto indicator shown. The fifth run loads that save: auto mode, which no save keeps, is off,
# and the loaded line waits for its click without the indicator. Each run waits for what it can
# see: the click mark of a wholly shown line, the window's edge, the scene back once the window
# has gone. Each run is quit through Esc and OK and must end cleanly; its syssave.dat counts the
# runs that reached the story's end.
# Usage: end_to_end_messages.sh <engine executable> <program folder> <box caption> <out folder>
# Writes <out folder>/line_0.rgb ... line_2.rgb and after.rgb of the first run, d3d_line_0.rgb
# ... d3d_after.rgb of the second (800 x 600 pixels of 3 bytes: R, G, B) and syssave_1.dat ...
# syssave_5.dat, the save folder's syssave.dat after each run.
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 out=$4
source "$(dirname "$0")/x_session.sh"
source "$(dirname "$0")/sample_story.sh"

# A run up to the question of the third click, with the given switches (/B: the software
# renderer, without the Direct3D attempt).
start_run() {
  e2e_start_engine "$@"
  e2e_focus "$window"
  story_to_question
}

# Waits, after the answer, until the story has run by without a click: the picture has settled
# for two seconds (longer than a blink of the click mark, which a line waiting for its click
# shows) with the scene back under the window.
wait_for_story_end() {
  local end
  e2e_wait_changed "the branch of the answer" "$story_question"
  end=$(e2e_deadline 120)
  while :; do
    e2e_wait_settled "the scene after the story" 120 "$window" 2
    e2e_rows_match "$story_question" "${story_window_rows[@]}" && return 0
    e2e_before "$end" || fail "waited 120 s for the story's end: the window did not go"
  done
}

end_run() {
  e2e_quit_through_box "$caption"
  e2e_wait_for_clean_end
  run=$((run + 1))
  cp "$folder/save/syssave.dat" "$out/syssave_$run.dat"
}

# The window's Save and Load buttons, and a pixel of the auto indicator at the top right.
save_button=(56 22) load_button=(144 22) auto_indicator_at=(660 20)

e2e_require_tools
e2e_start_x
run=0

# The story clicked through, its pictures written with the given prefix: each line once it is
# wholly shown (the click mark has come) and holds still, the scene once the window has gone.
click_through_story() {
  story_click_through "$1"
  cp "$e2e_shot" "$out/${1}after.rgb"
}

start_run /B
story_answer
click_through_story ""
end_run

start_run
story_answer
click_through_story d3d_
end_run

start_run /B
timeout 10 xdotool keydown Control_L
story_answer
wait_for_story_end
timeout 10 xdotool keyup Control_L
end_run

start_run /B
story_answer
# Auto mode is switched on by Up during the first line (a click would switch it off again);
# the lines then go on by themselves. A line records the save point as it starts: the next one
# holds the auto indicator, and Save (which leaves auto mode on) keeps it.
story_wait_line "line 0"
first_line=$e2e_private/first_line.rgb
cp "$e2e_shot" "$first_line"
timeout 10 xdotool key Up
e2e_wait_for "the next line in auto mode" 30 story_line_replaced "$first_line"
auto_indicator=$(e2e_pixel "${auto_indicator_at[@]}")
timeout 10 xdotool mousemove --window "$window" "${save_button[@]}" click 1
e2e_wait_for "Save writing save000.sav" 30 test -s "$folder/save/save000.sav"
e2e_wait_for "the story's end in auto mode: the window gone" 120 story_window_gone
end_run

e2e_start_engine /B
e2e_focus "$window"
e2e_wait_settled "the scene of the start, with Save and Load"
timeout 10 xdotool mousemove --window "$window" "${load_button[@]}" click 1
timeout 10 xdotool mousemove --window "$window" 700 300
# The story ended in the fourth run, which took its click mark away with it: the loaded line
# waits for its click without one, and its picture holds still.
e2e_wait_pixel "the loaded line's window" "${story_window_edge[@]}"
e2e_wait_settled "the line saved in auto mode, loaded"
! e2e_pixel_near "${auto_indicator_at[@]}" "$auto_indicator" ||
  fail "the loaded line shows the auto indicator ($auto_indicator) while auto mode is off"
end_run
echo "ok"
