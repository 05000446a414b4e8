#!/usr/bin/env bash
# Plays the sample game's scenario in the real program under a private X server, twice: each
# run waits for the window and the scene the scenario puts up, gives the game a left click (in
# its click wait, which shows a figure that moves and settles) and a right click, then quits
# through Esc and OK in the quit question, and must end with status 0. What the scenario did is
# then in the save folder's syssave.dat, which the calling test reads.
# Usage: end_to_end_flow.sh <engine executable> <program folder> <box caption> [runs]
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 runs=${4:-2}
source "$(dirname "$0")/x_session.sh"

e2e_require_tools
e2e_start_x
for run in $(seq "$runs"); do
  e2e_start_engine /B  # the software renderer, without the Direct3D attempt
  e2e_focus "$window"
  # The scene is up once its timed waits are over: the game waits for a click.
  e2e_wait_settled "the scene of run $run"
  # The scenario's click wait counts the left click; its handler counts the right one, which
  # the game takes before the quit question's messages, sent after it.
  e2e_click_at 400 300 "the figure the click of run $run shows"
  timeout 10 xdotool mousemove --window "$window" 400 300 click 3
  e2e_quit_through_box "$caption"
  e2e_wait_for_clean_end
done
echo "ok"
