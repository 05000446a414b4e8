#!/usr/bin/env bash
# A game whose first run starts its follow-up at once and ends: the follow-up, the engine
# again, must come up with its window once the first run has ended, and ends after Esc and OK
# in its quit question. The first start also clears a temporary file a killed write left in the
# save folder. What the follow-up's scenario did is then in syssave.dat, which the calling test
# reads.
# Usage: end_to_end_launch.sh <engine executable> <program folder> <title and box caption>
# Exit status 77: the X server or the X tools are missing (the test skips itself).
set -u
engine=$1 folder=$2 caption=$3
source "$(dirname "$0")/x_session.sh"

e2e_require_tools pgrep
e2e_start_x

# A temporary file of a write whose process is gone.
mkdir -p "$folder/save"
gone=$(sh -c 'echo $$')
stale="$folder/save/.syssave.dat.$gone.0.1.tmp"
echo partial >"$stale"

# The first run may be too short to show its window for long: only its end is awaited.
ln -sf "$engine" "$folder/movra"
LD_PRELOAD=$e2e_preload "$folder/movra" /B &
engine_pid=$!
first=$engine_pid
e2e_wait_for "the first run to end" 30 e2e_engine_ended
wait "$first"
code=$?
engine_pid=
[ "$code" -eq 0 ] || fail "the first run ended with $code"
[ -e "$stale" ] && fail "the stale temporary file was not removed at start-up"

# The follow-up: another process of the same executable, with its own window, found by its
# process id and shown.
follow_found() {
  follow=$(pgrep -f "^$folder/movra " | grep -vx "$first" | head -1)
  [ -n "$follow" ]
}
follow=
e2e_wait_for "the follow-up process" 30 follow_found
# The follow-up is not this script's child: it is watched as the engine by its process id.
engine_pid=$follow
window=
e2e_wait_for "the follow-up's window" 60 e2e_find_engine_window
e2e_wait_for "the follow-up's window to be shown" 30 e2e_window_shown
name=$(LC_ALL=C.UTF-8 timeout 5 xwininfo -id "$window" |
  sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p')
[ "$name" = "$caption" ] || fail "follow-up window title '$name', expected '$caption'"

# Its end is awaited by its process id (the clean-up kills it when the wait runs out).
e2e_quit_through_box "$caption"
e2e_wait_for "the follow-up to end after OK" 30 e2e_engine_ended
engine_pid=
echo "ok"
