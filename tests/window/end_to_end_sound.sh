#!/usr/bin/env bash
# Plays the sample game in the real program under a private X server with SDL's disk audio
# driver, which writes everything the program plays to a file in real time: the music starts
# with the scenario; a middle click plays an effect and a voice that lowers the music while it
# speaks. The program is then quit through Esc and OK. The calling test reads the recording
# (44,100 Hz 16-bit stereo, as the engine opens the device).
# Usage: end_to_end_sound.sh <engine executable> <program folder> <box caption> <recording>
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 recording=$4
source "$(dirname "$0")/x_session.sh"

e2e_require_tools
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$recording
e2e_start_x
rm -f "$recording"
e2e_start_engine /B  # the software renderer, without the Direct3D attempt
e2e_focus "$window"
# The music starts with the scene. The recording's length is the time the program has played:
# the waits are in it, whatever the machine's speed.
e2e_wait_settled "the scene, with its music"
recorded_ms() { echo $(($(stat -c %s "$recording" 2>/dev/null || echo 0) / 176)); }
at_least_ms() { [ "$(recorded_ms)" -ge "$1" ]; }
# The music's intro and the start of its loop part, alone.
e2e_wait_for "3 s of the music alone" 60 at_least_ms $(($(recorded_ms) + 3000))
timeout 10 xdotool mousemove --window "$window" 400 300 click 2
# The voice (2.5 s) once the click has reached the game, and 2 s of the music back after it.
e2e_wait_for "the voice and the music after it" 60 at_least_ms $(($(recorded_ms) + 6000))
e2e_quit_through_box "$caption"
e2e_wait_for_clean_end
[ -s "$recording" ] || fail "nothing was recorded"
echo "ok"
