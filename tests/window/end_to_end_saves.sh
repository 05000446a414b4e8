#!/usr/bin/env bash
# Saves the sample game's story at a line in the real program under a private X server, quits,
# starts the program again and loads that save. The first run answers the question of the third
# click, clicks on to the story's second line and presses Save; a picture of the window is
# taken once the save file is there. The second run, whose sound SDL's disk audio driver
# records, starts with the Save and Load buttons up (slot 0 holds a save): a picture is taken,
# Load is pressed and, once the loaded line stands whole, another. Two more clicks then run the
# story on to its end. Each run is quit through Esc and OK and must end cleanly. The pointer is
# moved off the buttons before every picture, so that no button is taken in its hovered look.
# A picture of a line is taken once it is wholly shown and holds still but for its blinking
# click mark, and one of the scene once it holds still but for that mark (which the settings
# keep from the first run, quit inside the story: the second starts with it blinking).
# Usage: end_to_end_saves.sh <engine executable> <program folder> <box caption> <out folder>
#        [engine arguments...]
# Both runs start the engine with the given arguments (/B: the software renderer, without the
# Direct3D attempt; none: the Direct3D renderer the program takes by itself).
# Writes <out folder>/before_save.rgb, saved.rgb, started.rgb and loaded.rgb (and the pictures
# between, each 800 x 600 pixels of 3 bytes: R, G, B), recording.raw (the second run's sound,
# 44,100 Hz 16-bit stereo, at least three seconds of it), recorded_before_quit (its size in bytes
# when the second run was asked to quit) and syssave_1.dat and syssave_2.dat,
# the save folder's syssave.dat after each run.
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 out=$4
shift 4
source "$(dirname "$0")/x_session.sh"
source "$(dirname "$0")/sample_story.sh"

save_button_x=56 load_button_x=144 buttons_y=22
mark_x=744 mark_y=560 mark_size=24
# What the test leaves out of its comparisons (left top right bottom): the blinking click mark
# and the settings slider, which no save keeps.
not_compared=("$mark_x" "$mark_y" $((mark_x + mark_size)) $((mark_y + mark_size)) 250 194 550 222)
saved=$folder/save/save000.sav
recording=$out/recording.raw

# The pointer where it touches no button, and a picture of the line once it stands whole and
# still (the click mark blinks on: the saved game's pictures are compared without it).
line_picture() {
  timeout 10 xdotool mousemove --window "$window" 700 300
  story_wait_line "$2"
  cp "$e2e_shot" "$1"
}

# The same for the scene without the story. The settings keep the story's click mark, so the
# second run, whose first run quit inside the story, starts with the mark blinking at the
# click wait of the start: the scene is taken once all but the mark's square has held still
# for half a second.
scene_picture() {
  timeout 10 xdotool mousemove --window "$window" 700 300
  e2e_snapshot_but_square "$1" "$2" "$mark_x" "$mark_y" "$mark_size"
}

recording_holds() { [ "$(stat -c %s "$recording" 2>/dev/null || echo 0)" -ge "$1" ]; }

end_run() {
  e2e_quit_through_box "$caption"
  e2e_wait_for_clean_end
  cp "$folder/save/syssave.dat" "$out/syssave_$1.dat"
}

e2e_require_tools
e2e_start_x

e2e_start_engine "$@"
e2e_focus "$window"
story_to_question
story_answer
line_picture "$out/first_line.rgb" "the story's first line"
story_next_line "$e2e_shot" "the first line"
line_picture "$out/before_save.rgb" "the second line"
e2e_click_at "$save_button_x" "$buttons_y"
e2e_wait_for "Save writing save000.sav" 30 test -s "$saved"
line_picture "$out/saved.rgb" "the saved line"
end_run 1

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$recording
rm -f "$recording"
e2e_start_engine "$@"
e2e_focus "$window"
scene_picture "$out/started.rgb" "the scene of the start, with Save and Load"
e2e_click_at "$load_button_x" "$buttons_y"
line_picture "$out/loaded.rgb" "the loaded line"
# The loaded scene remakes the sprite whose animation starts when it is made: its picture can
# hold still for a while mid-way on a busy machine. The saved line must come back; it is waited
# for (the last look is kept either way, and the test compares it with the saved one).
loaded_as_saved() {
  e2e_look && [ "$(stat -c %s "$e2e_shot")" -eq $((800 * 600 * 3)) ] &&
    [ -z "$(e2e_first_difference "$out/saved.rgb" "${not_compared[@]}")" ]
}
if e2e_poll_quietly 60 loaded_as_saved; then
  cp "$e2e_shot" "$out/loaded.rgb"
else
  echo "the loaded line did not come back as saved within 60 s: first at $(e2e_first_difference "$out/saved.rgb" "${not_compared[@]}")"
fi
story_next_line "$e2e_shot" "the loaded line"
line_picture "$out/third_line.rgb" "the third line"
e2e_click_at 700 300  # the story's end: the window fades out
e2e_wait_pixel_not "the story's window fading out" "${story_window_edge[@]}"
scene_picture "$out/ended.rgb" "the scene after the story"
# The music after the load is looked for in the second before the quit question, which holds
# the game's sound while it is up (on a busy machine it may stay up for seconds): how much was
# recorded by then is written down.
e2e_wait_for "three seconds of the second run's sound" 60 recording_holds $((3 * 44100 * 4))
stat -c %s "$recording" >"$out/recorded_before_quit"
end_run 2
[ -s "$recording" ] || fail "nothing was recorded"
echo "ok"
