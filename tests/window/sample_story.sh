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
    story_still_since=$(e2e_now)
    return 1
  fi
  ! e2e_before "$(awk -v t="$story_still_since" 'BEGIN { printf "%.6f", t + 0.5 }')"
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
