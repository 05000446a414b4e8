#!/usr/bin/env bash
# Plays the sample game's scene changes in the real program under a private X server, once on
# the software renderer and once on the Direct3D renderer. Each run gets through the question
# and the story of the third click and the weather of the next three, then: the seventh click
# brings in the first scene in a spiral of blocks, the eighth wipes in the second scene through
# the rule image and is followed at once by a click that cuts the wipe short, and the ninth
# goes back to the story's scene through black. A picture is taken in the middle of each change (the first look that is
# neither the picture before nor the one after it, and shows parts of both or lies well away
# from both) and once each change has ended.
# Usage: end_to_end_transitions.sh <engine executable> <program folder> <box caption> <out folder>
# The out folder holds first.rgb, second.rgb, d3d_first.rgb and d3d_second.rgb, the scenes as
# this process's renderers compose them; the script writes there, with the prefix d3d_ for the
# second run, old.rgb (the story's scene before the seventh click), spiral_mid.rgb,
# spiral_end.rgb, wipe_mid.rgb, wipe_end.rgb, back_mid.rgb and back_end.rgb (800 x 600 pixels
# of 3 bytes: R, G, B).
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 out=$4
source "$(dirname "$0")/x_session.sh"
source "$(dirname "$0")/sample_story.sh"

# How many pixels of one picture lie within a few levels of another's (the tests hand the
# script a measure that takes milliseconds, E2E_RGB_NEAR; ImageMagick's takes a large part of a
# second, and the looks at a change must come often).
near() {
  local differing
  if [ -n "${E2E_RGB_NEAR:-}" ]; then
    "$E2E_RGB_NEAR" "$1" "$2" || echo 0
    return
  fi
  differing=$(compare -metric AE -fuzz 3% -size 800x600 -depth 8 "rgb:$1" "rgb:$2" null: 2>&1 \
              >/dev/null | awk '{ printf "%d", $1 }')
  echo $((800 * 600 - ${differing:-480000}))
}

# Waits until the window's picture is neither of two pictures and writes that look to the
# given file. With "both n" at least n pixels must lie near each of them (a change that shows
# parts of both), with "far n" at most n pixels near either (a fade between them). Each change
# takes seconds; the looks come as fast as the X server gives them.
wait_between() {
  local before=$1 after=$2 how=$3 n=$4 to=$5
  : >"$e2e_private/looks"
  e2e_wait_for "a picture between $(basename "$before") and $(basename "$after") ($how $n)" 60 \
    look_between "$(md5sum <"$before")" "$(md5sum <"$after")" "$@"
  cp "$e2e_shot" "$to"
}

look_between() {
  local a=$1 b=$2 before=$3 after=$4 how=$5 n=$6 now to_before to_after
  e2e_look && [ -s "$e2e_shot" ] || return 1
  now=$(md5sum <"$e2e_shot")
  [ "$now" = "$a" ] && { echo "$(e2e_now) the picture before" >>"$e2e_private/looks"; return 1; }
  [ "$now" = "$b" ] && { echo "$(e2e_now) the picture after" >>"$e2e_private/looks"; return 1; }
  to_before=$(near "$e2e_shot" "$before")
  to_after=$(near "$e2e_shot" "$after")
  echo "$(e2e_now) near before $to_before, near after $to_after" >>"$e2e_private/looks"
  if [ "$how" = both ]; then
    [ "$to_before" -ge "$n" ] && [ "$to_after" -ge "$n" ]
  else
    [ "$to_before" -le "$n" ] && [ "$to_after" -le "$n" ]
  fi
}

# What the looks of the last wait saw, when it timed out.
e2e_tell_wait() {
  echo "the looks of the wait (time, what):"
  uniq -c -f 1 "$e2e_private/looks" 2>/dev/null | head -40
}

# Waits until the picture has settled and writes it to the given file.
settled() {
  e2e_snapshot "$1" "$2"
}

play() {
  local p=$1
  shift
  e2e_start_engine "$@"
  e2e_focus "$window"
  # The question of the third click, its first line, then the story's three lines.
  story_to_question
  story_answer
  story_click_through
  # The weather's three clicks: its skies come, change, and go again. The first two leave
  # the picture moving: each is waited for by what it brings.
  story_weather_click story_flakes_shown "${story_snow_ground[@]}" "the snow of the 4th click"
  story_weather_click story_petals_shown "${story_dusk_sky[@]}" "the petals of the 5th click"
  e2e_click_at 700 300
  settled "$out/${p}old.rgb" "the story's scene once the weather has gone"

  # The spiral: at least three of its blocks are in when the middle is taken (the seventh
  # click's other changes end before it starts).
  e2e_click_at 700 300
  wait_between "$out/${p}old.rgb" "$out/${p}first.rgb" both 30000 "$out/${p}spiral_mid.rgb"
  settled "$out/${p}spiral_end.rgb" "the end of the spiral"

  # The wipe, cut short by a click as soon as its middle has been seen.
  e2e_click_at 700 300
  wait_between "$out/${p}first.rgb" "$out/${p}second.rgb" far 400000 "$out/${p}wipe_mid.rgb"
  e2e_click_at 700 300
  settled "$out/${p}wipe_end.rgb" "the end of the wipe, cut short"

  # Back to the story through black.
  e2e_click_at 700 300
  wait_between "$out/${p}second.rgb" "$out/${p}old.rgb" far 100000 "$out/${p}back_mid.rgb"
  settled "$out/${p}back_end.rgb" "the story's scene, back"

  e2e_quit_through_box "$caption"
  e2e_wait_for_clean_end
}

if [ -n "${E2E_RGB_NEAR:-}" ]; then e2e_require_tools "$E2E_RGB_NEAR"; else e2e_require_tools compare; fi
e2e_start_x
play "" /B
play d3d_
echo "ok"
