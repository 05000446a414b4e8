#!/usr/bin/env bash
# A game whose scenario keeps the game thread busy without ever waiting (a loop without end, a
# particle run-ahead of minutes), in the real program under a private X server: the game must
# still answer the window. Esc brings the quit question, whose Cancel lets the work run on; the
# window's close button brings it again, and so does Alt+F4, where OK ends the program with
# status 0.
# Usage: end_to_end_runaway.sh <engine executable> <program folder> <box caption>
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3
source "$(dirname "$0")/x_session.sh"

# True while the engine takes a fifth of a core or more, which a game waiting for input does
# not: the scenario is at work.
game_thread_busy() {
  local before after
  before=$(awk '{ print $14 + $15 }' "/proc/$engine_pid/stat")
  sleep 0.5  # the span CPU time is measured over
  after=$(awk '{ print $14 + $15 }' "/proc/$engine_pid/stat")
  [ $((after - before)) -ge $(($(getconf CLK_TCK) / 10)) ]
}

box_gone() { ! e2e_box_is_up "$caption"; }

# The quit question, brought by the given step ("the close button" or a key), answered with
# Cancel; the work must then run on.
cancel_quit_question() {
  e2e_wait_for "the quit question after $1" 30 e2e_box_is_up "$caption"
  e2e_focus "$e2e_box"
  timeout 10 xdotool key Escape  # Cancel
  e2e_wait_for "the quit question to go after Cancel" 30 box_gone
  kill -0 "$engine_pid" 2>/dev/null || fail "the engine ended after Cancel"
  e2e_wait_for "the work running on after Cancel" 30 game_thread_busy
}

close_button=${E2E_X_CLOSE:-x_close}
e2e_require_tools "$close_button"
e2e_start_x
e2e_start_engine /B  # the software renderer, without the Direct3D attempt
e2e_wait_for "the scenario's endless work" 30 game_thread_busy

e2e_focus "$window"
timeout 10 xdotool key Escape
cancel_quit_question Esc

timeout 10 "$close_button" "$window" || fail "the close button could not be pressed"
cancel_quit_question "the close button"

e2e_focus "$window"
timeout 10 xdotool key alt+F4
e2e_wait_for "the quit question after Alt+F4" 30 e2e_box_is_up "$caption"
e2e_answer_box "$e2e_box"
e2e_wait_for_clean_end
echo "ok"
