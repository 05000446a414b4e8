# The sample game's run up to and through its story, shared by the end-to-end scripts that
# play it; sourced after x_session.sh. A line that waits for its click blinks its click mark
# (shown 600 ms, hidden 300 ms), so its picture never holds still as a whole: the waits here
# look at what a player sees of it (the mark, the text, the window's edge).

# Where the story shows: the top edge of the message window (opaque, its own colour once it
# has faded in), the middle of the click mark (which comes once a line is wholly revealed), and
# the rows of the speaker's name and the line's first lines, which the mark does not reach.
story_window_edge=(100 441 a0b0d0)
story_mark=(756 568 fff0c0)
story_text_rows=(448 559)
# The rows the window covers, without those of the wait gauge.
story_window_rows=(440 585)

# Waits for the scene of the start, then clicks up to the question of the third click. Keeps
# the question's picture in $story_question.
story_to_question() {
  e2e_wait_settled "the scene"
  e2e_click_at 700 560 "the first click's pictures"
  e2e_click_at 700 560 "the second click's star"
  e2e_click_at 700 560 "the question of the third click"
  story_question=$e2e_private/question.rgb
  cp "$e2e_shot" "$story_question"
}

# Clicks the question's first line: its branch, then the story.
story_answer() {
  e2e_click_at 400 324
}

# Waits until a line is wholly shown and everything but the blinking mark holds still: looks
# with the mark shown (those in its dark phase are passed over) stay the same for half a
# second. The picture is in $e2e_shot.
story_wait_line() {
  story_still_look=
  story_still_since=
  e2e_wait_for "$1 wholly shown and still" "${2:-60}" story_line_still
}

story_line_still() {
  e2e_look && e2e_pixel_near "${story_mark[@]}" || return 1
  local now
  now=$(md5sum <"$e2e_shot")
  if [ "$now" != "$story_still_look" ]; then
    story_still_look=$now
    story_still_since=$(e2e_still_mark)
    return 1
  fi
  e2e_held_since "$story_still_since" 0.5
}

# Clicks away from every button and waits until the line on screen has gone: its text rows
# are no longer those of the given picture of it.
story_next_line() {
  local line=$e2e_private/line_before_click.rgb
  cp "$1" "$line"
  e2e_click_at 700 300
  e2e_wait_for "the click on ${2:-the line}" 30 story_line_replaced "$line"
}

story_line_replaced() { e2e_look && ! e2e_rows_match "$1" "${story_text_rows[@]}"; }

# True once the window has gone again: the rows it covered are those of the question's picture.
story_window_gone() { e2e_look && e2e_rows_match "$story_question" "${story_window_rows[@]}"; }

# Clicks through the story's three lines, and waits until the window has gone and the scene
# has settled (in $e2e_shot). With a prefix, writes each line's picture to $out/<prefix>line_<n>.rgb.
story_click_through() {
  local n
  for n in 0 1 2; do
    story_wait_line "line $n"
    [ -n "${1+set}" ] && cp "$e2e_shot" "$out/${1}line_$n.rgb"
    story_next_line "$e2e_shot" "line $n"
  done
  e2e_wait_for "the story's end: the window gone" 60 story_window_gone
  e2e_wait_settled "the scene after the story"
}

# --- The weather of the 4th to 6th clicks, looked for in the last look against a picture of
# the scene before it.

# True when at least 50 pixels of the given rows from the top of the last look pass the given
# test of R, G, B ($4, $5, $6) but did not pass it (on $1, $2, $3) in the picture before.
story_sky_shows() {
  local before=$1 bytes=$(($2 * 800 * 3)) n
  [ -s "$e2e_shot" ] || return 1
  n=$(paste -d ' ' <(head -c $bytes "$before" | od -An -v -tu1 -w3) \
        <(head -c $bytes "$e2e_shot" | od -An -v -tu1 -w3) | awk "$3 { n++ } END { print n + 0 }")
  [ "$n" -ge 50 ]
}

# Flakes (white) in the sky above the ground.
story_flakes_shown() {
  story_sky_shows "$1" 500 '$4 > 200 && $5 > 200 && $6 > 200 &&
                            !($1 > 200 && $2 > 200 && $3 > 200)'
}

# Petals (pink) in the sky above the figures: the shake that comes with the petals moves a pink
# figure, whose edges would pass for petals.
story_petals_shown() {
  story_sky_shows "$1" 240 '$4 > 220 && $4 - $5 > 50 && $6 > $5 && $6 > 140 &&
                            !($1 > 220 && $1 - $2 > 50 && $3 > $2 && $3 > 140)'
}

# The weather's flakes and petals show on the Direct3D renderer only; on the software renderer
# the clicks change the sky and the ground, and the petals' shake (which moves the sky and the
# figures on both renderers) keeps that picture moving. Where each click leaves a pixel on both:
# the snowy ground's light checker, the top of the dusk sky.
story_snow_ground=(2 560 e8ecf4)
story_dusk_sky=(400 10 432a60)

# Clicks for the weather of the 4th or 5th click (story_flakes_shown, story_petals_shown) and
# waits until its commands have all run and the game waits for the next click (a click that
# comes while they run, loading pictures over more than one frame, is not one it waits for).
# The game draws nothing while its commands run: the first picture with the click's effect or
# pixel is drawn once it waits, and one more picture after it shows that it goes on drawing
# there. So on Direct3D it waits until the effect is seen (against the picture before the click)
# and the game has drawn one more frame; on the software renderer until the pixel the click
# leaves is seen and then either the picture has changed again with the pixel still there (the
# shake) or has stayed the same for half a second (the snow, which moves nothing there).
# Usage: story_weather_click <test> <x y rrggbb> "<what>"
story_weather_click() {
  local test=$1 x=$2 y=$3 colour=$4 what=$5
  local before=$e2e_private/before_weather_click.rgb seen=$e2e_private/weather_seen.rgb
  e2e_look && cp "$e2e_shot" "$before" || fail "no picture before the click for $what"
  story_pixel_look=
  e2e_click_at 700 300
  e2e_wait_for "$what" 60 story_weather_seen "$test" "$before" "$x" "$y" "$colour"
  [ "$story_weather_effect" = yes ] || return 0
  cp "$e2e_shot" "$seen"
  e2e_wait_changed "a frame after $what" "$seen"
}

story_weather_seen() {
  local now
  story_weather_effect=
  e2e_look || return 1
  "$1" "$2" && { story_weather_effect=yes; return 0; }
  e2e_pixel_near "$3" "$4" "$5" || return 1
  now=$(md5sum <"$e2e_shot")
  if [ -z "$story_pixel_look" ]; then
    story_pixel_look=$now
    story_pixel_since=$(e2e_still_mark)
    return 1
  fi
  [ "$now" != "$story_pixel_look" ] && return 0
  e2e_held_since "$story_pixel_since" 0.5
}
