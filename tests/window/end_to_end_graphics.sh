#!/usr/bin/env bash
# Shows the sample game in the real program under a private X server, with the renderer the
# program takes by itself (Direct3D) or, given the software-renderer switch as an engine
# argument, with the software renderer. Two pictures of the window are taken: once the
# scenario has put its sprites up, and after a click has changed one of them. Then the game is
# quit through Esc and OK and must end cleanly.
# Usage: end_to_end_graphics.sh <engine executable> <program folder> <box caption> <out folder>
#        [engine arguments...]
# Writes <out folder>/before.rgb and after.rgb: 800 x 600 pixels of 3 bytes (R, G, B).
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 out=$4
shift 4
source "$(dirname "$0")/x_session.sh"

e2e_require_tools
e2e_start_x
e2e_start_engine "$@"
e2e_focus "$window"
e2e_snapshot "$out/before.rgb" "the scene before the click"
# The look program reads the window's picture the quick way; once, it also reads it pixel by
# pixel and the two must agree (the test compares the pictures with the composed frames).
if [ -n "${E2E_X_LOOK:-}" ]; then
  X_LOOK_COMPARE=1 "$E2E_X_LOOK" "$window" "$e2e_private/compared.rgb"
  [ $? -ne 3 ] || fail "the look program's quick reading of the window differs from the plain one"
fi
e2e_click_at 400 300 "the changed sprite and the figure the click shows"
cp "$e2e_shot" "$out/after.rgb"
e2e_quit_through_box "$caption"
e2e_wait_for_clean_end
echo "ok"
