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
for _ in $(seq 600); do
  kill -0 "$first" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$first" 2>/dev/null && { e2e_dump_stacks; fail "the first run did not end"; }
wait "$first"
code=$?
engine_pid=
[ "$code" -eq 0 ] || fail "the first run ended with $code"
[ -e "$stale" ] && fail "the stale temporary file was not removed at start-up"

# The follow-up: another process of the same executable, with its own window.
follow=
window=
for _ in $(seq 600); do
  follow=$(pgrep -f "^$folder/movra " | grep -vx "$first" | head -1)
  if [ -n "$follow" ]; then
    window=$(timeout 5 xdotool search --onlyvisible --pid "$follow" 2>/dev/null | head -1)
    [ -n "$window" ] && break
  fi
  sleep 0.05
done
[ -n "$follow" ] || fail "no follow-up process came up"
[ -n "$window" ] || fail "the follow-up process $follow showed no window"
name=$(xdotool getwindowname "$window")
[ "$name" = "$caption" ] || fail "follow-up window title '$name', expected '$caption'"

# The follow-up is not this script's child: its end is awaited by its process id.
e2e_quit_through_box "$caption"
for i in $(seq 600); do
  kill -0 "$follow" 2>/dev/null || break
  if [ $((i % 100)) -eq 0 ]; then
    box=$(e2e_find_box "$caption")
    [ -n "$box" ] && e2e_answer_box "$box"
  fi
  sleep 0.05
done
if kill -0 "$follow" 2>/dev/null; then
  kill -9 "$follow"
  fail "the follow-up is still running after OK"
fi
echo "ok"
