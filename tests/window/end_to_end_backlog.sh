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

recording=$out/output.raw
bytes_a_second=$((44100 * 4))

e2e_require_tools import
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$recording
e2e_start_x
rm -f "$recording"

recorded() { stat -c %s "$recording" 2>/dev/null || echo 0; }

# Waits until the recording holds the given number of bytes more than it held at the given
# size; the disk driver writes in real time, so this is the program's own clock.
wait_for_recording() {
  local from=$1 more=$2 _
  for _ in $(seq 1200); do
    [ "$(recorded)" -ge $((from + more)) ] && return 0
    sleep 0.05
  done
  fail "the recording stopped at $(recorded) bytes, short of $((from + more))"
}

# Waits until the window's picture is no longer the given one, then until it stays the same,
# and writes it to the given file.
snapshot_after_change() {
  local old=$1 to=$2 was _
  was=$(md5sum <"$old")
  for _ in $(seq 200); do
    timeout 10 import -window "$window" -depth 8 "rgb:$e2e_private/shot.rgb" 2>/dev/null || true
    [ "$(md5sum <"$e2e_private/shot.rgb")" != "$was" ] && break
    sleep 0.1
  done
  [ "$(md5sum <"$e2e_private/shot.rgb")" != "$was" ] || fail "the picture did not change"
  e2e_snapshot "$to"
}

# Waits until the window shows the given picture again, and writes what it shows.
snapshot_when_back_to() {
  local picture=$1 to=$2 wanted _
  wanted=$(md5sum <"$picture")
  for _ in $(seq 200); do
    timeout 10 import -window "$window" -depth 8 "rgb:$e2e_private/shot.rgb" 2>/dev/null || true
    [ "$(md5sum <"$e2e_private/shot.rgb")" = "$wanted" ] && break
    sleep 0.1
  done
  cp "$e2e_private/shot.rgb" "$to"
}

e2e_start_engine  # the Direct3D renderer the program takes by itself
xdotool windowfocus "$window"
# The start's timed waits are over once the picture holds still.
e2e_wait_still 3 80 0.25
e2e_click_at 700 560
e2e_click_at 700 560
e2e_click_at 700 560
e2e_click_at 400 324  # the question's first line: its branch, then the story
for n in 0 1 2; do
  e2e_snapshot "$e2e_private/line.rgb"
  e2e_click_at 700 300
done
story_end=$(recorded)
e2e_snapshot "$out/after.rgb"

# The pointer rests where no line of the backlog will stand, and the wheel opens it.
xdotool mousemove --window "$window" 790 590 click 4
snapshot_after_change "$out/after.rgb" "$out/backlog.rgb"

# The last line's voice has long ended: the click on the first line's voice is heard alone.
wait_for_recording "$story_end" $((3 * bytes_a_second))
recorded >"$out/replay_at"
xdotool mousemove --window "$window" 400 "$first_line_y" click 1
wait_for_recording "$(cat "$out/replay_at")" $((4 * bytes_a_second))

xdotool mousemove --window "$window" 790 590 click 5
snapshot_when_back_to "$out/after.rgb" "$out/closed.rgb"

e2e_quit_through_box "$caption"
e2e_wait_for_clean_end
cp "$folder/save/syssave.dat" "$out/syssave.dat"
[ -s "$recording" ] || fail "nothing was recorded"
echo "ok"
