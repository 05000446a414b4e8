#!/usr/bin/env bash
# Saves the sample game's story at a line in the real program under a private X server, quits,
# starts the program again and loads that save. The first run answers the question of the third
# click, clicks on to the story's second line and presses Save; a picture of the window is
# taken once the save file is there. The second run, whose sound SDL's disk audio driver
# records, starts with the Save and Load buttons up (slot 0 holds a save): a picture is taken,
# Load is pressed and, once the window has settled, another. Two more clicks then run the story
# on to its end. Each run is quit through Esc and OK and must end cleanly. The pointer is moved
# off the buttons before every picture, so that no button is taken in its hovered look.
# Usage: end_to_end_saves.sh <engine executable> <program folder> <box caption> <out folder>
#        [engine arguments...]
# Both runs start the engine with the given arguments (/B: the software renderer, without the
# Direct3D attempt; none: the Direct3D renderer the program takes by itself).
# Writes <out folder>/before_save.rgb, saved.rgb, started.rgb and loaded.rgb (and the pictures
# between, each 800 x 600 pixels of 3 bytes: R, G, B), recording.raw (the second run's sound, 44,100 Hz 16-bit stereo) and syssave_1.dat and
# syssave_2.dat, the save folder's syssave.dat after each run.
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 out=$4
shift 4
source "$(dirname "$0")/x_session.sh"

save_button_x=56 load_button_x=144 buttons_y=22
saved=$folder/save/save000.sav

# The pointer where it touches no button, and a picture once the window holds still.
picture() {
  xdotool mousemove --window "$window" 700 300
  e2e_snapshot "$1"
}

end_run() {
  e2e_quit_through_box "$caption"
  e2e_wait_for_clean_end
  cp "$folder/save/syssave.dat" "$out/syssave_$1.dat"
}

e2e_require_tools import
e2e_start_x

e2e_start_engine "$@"
xdotool windowfocus "$window"
sleep 1
e2e_click_at 700 560
e2e_click_at 700 560
e2e_click_at 700 560  # the question
e2e_click_at 400 324  # its first line: the branch, then the story's first line
picture "$out/first_line.rgb"  # once the line stands whole, a click goes on to the next
e2e_click_at 700 300  # the second line
picture "$out/before_save.rgb"
e2e_click_at "$save_button_x" "$buttons_y"
for _ in $(seq 400); do
  [ -s "$saved" ] && break
  sleep 0.05
done
[ -s "$saved" ] || fail "Save wrote no save000.sav"
picture "$out/saved.rgb"
end_run 1

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$out/recording.raw
rm -f "$out/recording.raw"
e2e_start_engine "$@"
xdotool windowfocus "$window"
sleep 1
picture "$out/started.rgb"
e2e_click_at "$load_button_x" "$buttons_y"
picture "$out/loaded.rgb"
e2e_click_at 700 300  # the third line
picture "$out/third_line.rgb"
e2e_click_at 700 300  # the story's end: the window fades out
picture "$out/ended.rgb"
end_run 2
[ -s "$out/recording.raw" ] || fail "nothing was recorded"
echo "ok"
