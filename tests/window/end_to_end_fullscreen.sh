#!/usr/bin/env bash
# The full-screen round trip in the real program under a private X server (1024 x 768, which
# offers no 800 x 600 mode): Alt+Enter, held past the keyboard's repeat delay as a player may
# hold it, makes the window cover the whole screen once, where the 800 x 600 picture is shown
# scaled with its aspect ratio kept, and it stays there; Alt+Enter again brings back the
# 800 x 600 window at the place it had. The same round trip with the switch made while the
# window lacks the focus ends the same way. Then the game is quit through Esc and OK.
# Usage: end_to_end_fullscreen.sh <engine executable> <program folder> <box caption> <out folder>
#        [engine arguments...]
# Writes <out folder>/full.rgb: the screen's 1024 x 768 pixels (R, G, B) in full screen.
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3 out=$4
shift 4
source "$(dirname "$0")/x_session.sh"

# "x y width height" of the window's client area on the screen. The X tools run with a time
# limit: an X server that stops answering must fail the test, not hang it.
geometry() {
  timeout 5 xwininfo -id "$window" | awk '
    /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

# Waits until the geometry is the one given; fails with what it is otherwise.
await_geometry() {
  local want=$1 what=$2
  e2e_poll_quietly 30 geometry_is "$want" || fail "$what: the window is at '$(geometry)', not '$want'"
}

geometry_is() { [ "$(geometry)" = "$1" ]; }

e2e_require_tools
e2e_start_x
e2e_start_engine "$@"
e2e_focus "$window"
e2e_wait_settled "the scene in the window"
windowed=$(geometry)
case "$windowed" in *" 800 600") ;; *) fail "the window starts at '$windowed'" ;; esac

# Held down for a second and a half: the server repeats the key while it is held (through the
# input extension, to the window with the focus), and a press switches once however long it is.
# Looked at while it is held, the window never goes back once it has covered the screen.
timeout 10 xdotool keydown Alt_L keydown Return
covered=0
for _ in $(seq 30); do
  now=$(geometry)
  if [ "$now" = "0 0 1024 768" ]; then
    covered=1
  elif [ "$covered" = 1 ]; then
    timeout 10 xdotool keyup Return keyup Alt_L
    fail "a held Alt+Enter switched the screen mode again: the window went back to '$now'"
  fi
  sleep 0.05
done
timeout 10 xdotool keyup Return keyup Alt_L
await_geometry "0 0 1024 768" "full screen"
# The screen shows the scaled scene once its picture has settled; by then every repeat of the
# key has been handled, and the window is still full screen.
e2e_wait_settled "the scene scaled to the screen" 60 root
geometry_is "0 0 1024 768" || fail "a held Alt+Enter left the window at '$(geometry)'"
[ "$(stat -c %s "$e2e_shot")" -eq $((1024 * 768 * 3)) ] || fail "the picture of the screen"
cp "$e2e_shot" "$out/full.rgb"

timeout 10 xdotool key --window "$window" alt+Return
await_geometry "$windowed" "back in a window"

# Alt+Enter while the window lacks the focus (unmapped, as when the player turns to another
# window), then the focus back: the game plays on in full screen and goes back to the window,
# and its end finds no display buffer that a restore made over another.
timeout 10 xdotool windowunmap --sync "$window"
timeout 10 xdotool key --window "$window" alt+Return
timeout 10 xdotool windowmap --sync "$window"
e2e_focus "$window"
await_geometry "0 0 1024 768" "full screen with the focus back"
e2e_wait_settled "the scene scaled to the screen with the focus back" 60 root
timeout 10 xdotool key --window "$window" alt+Return
await_geometry "$windowed" "back in a window after the focus came back"

e2e_quit_through_box "$caption"
e2e_wait_for_clean_end
echo "ok"
