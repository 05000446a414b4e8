#!/usr/bin/env bash
# Opens the sample game's backlog in the real program under a private X server, with SDL's disk
# audio driver writing everything the program plays to a file in real time. The run answers
# the question of the third click and clicks through the story's three lines; once the window
# has gone, the wheel turned away from the player opens the backlog over them, a click on the
# first line plays its voice again, and the wheel turned toward the player closes the backlog.
# The program is then quit through Esc and OK and must end cleanly.
# Usage: end_to_end_backlog.sh <engine executable> <program folder> <box caption> <out folder>
#        <the first line's y in the backlog>
# Writes into <out folder>: after.rgb (the scene once the story is over), backlog.rgb (the
# backlog open over it), closed.rgb (once it has closed), as 800 x 600 pixels of R, G, B bytes;
# output.raw (the recording: 44,100 Hz 16-bit stereo), replay_at (the recording's size in bytes
# when the line was clicked) and syssave.dat (the save folder's, after the run).
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 out=$4 first_line_y=$5
source "$(dirname "$0")/x_session.sh"
source "$(dirname "$0")/sample_story.sh"

recording=$out/output.raw
bytes_a_second=$((44100 * 4))

e2e_require_tools
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$recording
e2e_start_x
rm -f "$recording"

recorded() { stat -c %s "$recording" 2>/dev/null || echo 0; }
recording_holds() { [ "$(recorded)" -ge "$1" ]; }

# Waits until the recording holds the given number of bytes more than it held at the given
# size; the disk driver writes in real time, so this is the program's own clock.
wait_for_recording() {
  local from=$1 more=$2
  e2e_wait_for "$((more / bytes_a_second)) s more of the recording after $from bytes" 60 \
    recording_holds $((from + more))
}

# True when the last look is the given picture.
look_is() { e2e_look && cmp -s "$e2e_shot" "$1"; }

e2e_start_engine  # the Direct3D renderer the program takes by itself
e2e_focus "$window"
story_to_question
story_answer
story_click_through
story_end=$(recorded)
cp "$e2e_shot" "$out/after.rgb"

# The pointer rests where no line of the backlog will stand, and the wheel opens it.
timeout 10 xdotool mousemove --window "$window" 790 590 click 4
e2e_wait_changed "the backlog opened by the wheel" "$out/after.rgb"
e2e_snapshot "$out/backlog.rgb" "the backlog at rest"

# The last line's voice has long ended: the click on the first line's voice is heard alone.
wait_for_recording "$story_end" $((3 * bytes_a_second))
recorded >"$out/replay_at"
e2e_click_at 400 "$first_line_y"
wait_for_recording "$(cat "$out/replay_at")" $((4 * bytes_a_second))

timeout 10 xdotool mousemove --window "$window" 790 590 click 5
e2e_wait_for "the backlog closed: the scene as before it" 30 look_is "$out/after.rgb"
cp "$e2e_shot" "$out/closed.rgb"

e2e_quit_through_box "$caption"
e2e_wait_for_clean_end
cp "$folder/save/syssave.dat" "$out/syssave.dat"
[ -s "$recording" ] || fail "nothing was recorded"
echo "ok"
