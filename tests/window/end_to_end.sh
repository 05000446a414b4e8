#!/usr/bin/env bash
# Runs the engine on a program folder under a private X server: the engine has one window from
# its start to its end, which carries the game's title and an 800 x 600 client area; a second
# instance must end at once, and Esc followed by OK in the quit question must end the process
# with nothing left running.
# Usage: end_to_end.sh <engine executable> <program folder> <title (UTF-8)> [box caption]
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 title=$3 caption=${4:-$3}
source "$(dirname "$0")/x_session.sh"

e2e_require_tools pgrep xev xprop
e2e_start_x
e2e_watch_windows
e2e_start_engine /B  # the software renderer, without the Direct3D attempt

name=$(xdotool getwindowname "$window")
[ "$name" = "$title" ] || fail "window title '$name', expected '$title'"
info=$(xwininfo -id "$window")
echo "$info" | grep -q "Width: 800" || fail "client width: $info"
echo "$info" | grep -q "Height: 600" || fail "client height: $info"

# Once the game draws, the window it was found by is still its only one, a top-level window,
# and the only window that has been shown on the screen.
e2e_wait_settled "the game's first picture"
e2e_find_engine_window
own=$(printf '0x%x' "$window")
top_level=$(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }')
echo "$top_level" | grep -qx "$own" || fail "the engine's window $own is not a top-level window"
shown=$(e2e_mapped_windows | sort -u)
[ "$shown" = "$own" ] || fail "windows shown on the screen: $(echo $shown), not only $own"

# A second instance ends at once and quietly.
timeout 10 env LD_PRELOAD="$e2e_preload" "$folder/movra"
[ $? -eq 0 ] || fail "the second instance did not end at once with 0"
kill -0 "$engine_pid" 2>/dev/null || fail "the first instance ended"

e2e_quit_through_box "$caption"
e2e_wait_for_clean_end
left=$(pgrep -f "$folder/movra" || true)
[ -z "$left" ] || fail "processes left running: $left"
echo "ok"
