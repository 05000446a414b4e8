#!/usr/bin/env bash
# The saved games' kill test. The real program plays a game that saves without end, one save
# to one of ten slots per cycle (tools/save_stress.cpp), and is killed with SIGKILL at a random
# moment of its run, start-up and saving alike, again and again until the given number of save
# cycles has run (the count goes on across runs: each run takes it from the newest save). After
# every kill each slot is read as a load reads it before it touches the game: a slot must hold
# a whole save of the cycle it was written in, never a half-written or mixed one, and a slot
# once written is never lost. Reports the figures; ends with status 1 when any save was lost or
# half-written.
# Usage: bench/save_kill.sh [build folder, default build/release] [cycles, default 1000]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cycles=${2:-1000}
stress=$(realpath "$build/tools/save_stress")
source bench/private_game.sh Xvfb
game=$private/game
"$stress" write "$game"

runs=0 lost=0 half=0 wrong=0 bad_thumbnails=0 temporary=0 cycle=0 before=""
while [ "$cycle" -lt "$cycles" ]; do
  "$game/movra" /B &
  engine_pid=$!
  # Anywhere from the middle of start-up to a second and a half of saving.
  sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.3 + 1.7 * r / 32767 }')"
  kill -KILL "$engine_pid"
  wait "$engine_pid" 2>/dev/null || true
  engine_pid=
  runs=$((runs + 1))
  line=$("$stress" check "$game" || true)
  field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<" $line"; }
  cycle=$(field cycle)
  state=$(field state)
  half=$((half + $(field half_written)))
  wrong=$((wrong + $(field wrong)))
  bad_thumbnails=$((bad_thumbnails + $(field bad_thumbnails)))
  [ "$(field temporary_files)" -gt "$temporary" ] && temporary=$(field temporary_files)
  # A slot that held a save and holds none now lost it.
  for ((i = 0; i < ${#before}; i++)); do
    [ "${before:i:1}" = W ] && [ "${state:i:1}" = - ] && lost=$((lost + 1))
  done
  before=$state
  if [ "$state" != "${state//[HX]/}" ]; then echo "run $runs: $line"; fi
done

echo "save cycles: $cycle in $runs runs, each killed with SIGKILL at a random moment"
echo "saves lost: $lost; half-written or refused: $half; of the wrong content: $wrong"
echo "thumbnails not whole: $bad_thumbnails; temporary files left at most: $temporary"
echo "processor: $(lscpu | sed -n 's/^Model name: *//p')"
echo "load: $(uptime)"
[ $((lost + half + wrong)) -eq 0 ]
