#!/usr/bin/env bash
# Plays the sample game's movie in the real program under a private X server (1024 x 768), with
# SDL's disk audio driver writing everything the program plays to a file in real time. The game
# runs on the Direct3D renderer, whose display device is given up for the movie and taken back
# after it. Once the game's picture is still and the music has played a while, the Right key
# plays the movie; pictures of the window are taken until they differ from the game's, and
# again until the movie's pictures have moved on. Alt+Enter then switches to full screen during
# the movie, where a picture of the screen is taken once the movie moves there, and Alt+Enter
# brings the window back, where the movie goes on. After a second more of its sound a click on
# the movie ends it; the picture is taken once it is the game's again, then once more after a click
# that the game's click loop answers. The program is then quit through Esc and OK. The calling
# test reads the pictures, the recording (44,100 Hz 16-bit stereo) and the syssave.dat the run
# leaves.
# Usage: end_to_end_movie.sh <engine executable> <program folder> <box caption> <recording>
#        <out folder>
# Writes <out folder>/game.rgb, movie_1.rgb, movie_2.rgb, movie_3.rgb, after.rgb and
# clicked.rgb (800 x 600 pixels of 3 bytes: R, G, B), full.rgb (the screen's 1024 x 768
# pixels) and syssave.dat.
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 recording=$4 out=$5
source "$(dirname "$0")/x_session.sh"

look_is() { e2e_look && cmp -s "$e2e_shot" "$1"; }

# Looks at the window (at the screen with a fourth argument "root") until the picture differs
# from the given picture and is not all black (the video window before its first picture), at
# most a minute; writes it to the second file, or fails saying what it waited for.
wait_for_other_picture() {
  local before=$1 into=$2 what=$3 of=${4:-$window}
  e2e_wait_for "$what" 60 look_is_other "$before" "$into" "$of"
}

look_is_other() {
  local size
  e2e_look_into "$3" "$2" || return 1
  size=$(stat -c %s "$2" 2>/dev/null || echo 0)
  [ "$size" -gt 0 ] && ! cmp -s "$1" "$2" && ! cmp -s -n "$size" "$2" /dev/zero
}

# "x y width height" of the window's client area on the screen.
geometry() {
  LC_ALL=C.UTF-8 timeout 5 xwininfo -id "$window" | awk '
    /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

# Waits until the geometry is the one given; fails with what it is otherwise.
await_geometry() {
  local want=$1 what=$2
  e2e_wait_for "$what: the window at '$want'" 30 geometry_is "$want"
}
geometry_is() { [ "$(geometry)" = "$1" ]; }

# Waits until the recording holds the given seconds more than it does now (SDL's disk driver
# writes in real time: 176,400 bytes a second), at most a minute.
recorded() { stat -c %s "$recording" 2>/dev/null || echo 0; }
recording_holds() { [ "$(recorded)" -ge "$1" ]; }
wait_for_recorded_seconds() {
  local from
  from=$(recorded)
  e2e_wait_for "$1 s more of the recording after $from bytes" 60 \
    recording_holds $((from + $1 * 176400))
}

# The game's picture: settled, and no longer the black of a window not yet drawn (a settled
# picture shows more than one colour).
wait_for_game_picture() {
  e2e_snapshot "$1" "the game's picture"
}

e2e_require_tools
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$recording
e2e_start_x
rm -f "$recording"
e2e_start_engine
e2e_focus "$window"
wait_for_game_picture "$out/game.rgb"
# The music's intro and the start of its loop part, before the movie.
wait_for_recorded_seconds 3
timeout 10 xdotool key Right
wait_for_other_picture "$out/game.rgb" "$out/movie_1.rgb" "the movie's pictures"
wait_for_other_picture "$out/movie_1.rgb" "$out/movie_2.rgb" "the movie's pictures to move on"
windowed=$(geometry)
timeout 10 xdotool key --window "$window" alt+Return
await_geometry "0 0 1024 768" "full screen"
# While the movie is held the game's last picture shows: two changes of the picture in a row
# end on a picture of the movie.
e2e_look_into root "$out/screen.rgb" ||
  fail "no picture of the screen in full screen"
wait_for_other_picture "$out/screen.rgb" "$out/full_0.rgb" "a change of the screen" root
wait_for_other_picture "$out/full_0.rgb" "$out/full.rgb" "the movie to go on in full screen" root
timeout 10 xdotool key --window "$window" alt+Return
await_geometry "$windowed" "back in a window"
wait_for_other_picture "$out/movie_2.rgb" "$out/movie_3_0.rgb" "a change of the window"
wait_for_other_picture "$out/movie_3_0.rgb" "$out/movie_3.rgb" "the movie to go on in the window"
# A second of the movie's sound, then a click on the movie: the game's picture comes back.
wait_for_recorded_seconds 1
e2e_click_at 400 300
e2e_wait_for "the game's picture back after the movie" 30 look_is "$out/game.rgb"
# The game's picture comes back before the game has put the movie away and waits for clicks
# again (a click before that is not one it waits for): it is given a second at rest.
e2e_wait_settled "the game's picture at rest after the movie" 30 "$window" 1
cp "$e2e_shot" "$out/after.rgb"
# The game's click loop answers the next click: its pictures change.
e2e_click_at 700 560 "the game's answer to the click after the movie"
cp "$e2e_shot" "$out/clicked.rgb"
e2e_quit_through_box "$caption"
e2e_wait_for_clean_end
cp "$folder/save/syssave.dat" "$out/syssave.dat"
[ -s "$recording" ] || fail "nothing was recorded"
echo "ok"
