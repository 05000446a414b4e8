#!/usr/bin/env bash
# The CPU time the engine takes while the sample game waits for a click: the process's user and
# system time over 10 s under a private X server, as a share of one core. Measure the release
# build on a quiet machine (say the load with the figure).
# Usage: bench/idle_cpu.sh [build folder, default build/release] [seconds, default 10]
#        [renderer: soft (the command-line switch, default) or d3d (what the program takes)]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
seconds=${2:-10}
renderer=${3:-soft}
switches=()
[ "$renderer" = soft ] && switches=(/B)
source bench/private_game.sh Xvfb xdotool
"$private/game/movra" "${switches[@]}" &
engine_pid=$!
for _ in $(seq 600); do
  xdotool search --pid "$engine_pid" >/dev/null 2>&1 && break
  sleep 0.05
done
sleep 2  # the scenario's timed waits are over: the game waits for a click

ticks() { awk '{print $14 + $15}' "/proc/$engine_pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle CPU: %.2f %% of one core (%d ticks at %d Hz over %d s)\n", 100 * t / hz / s, t, hz, s }'
echo "load: $(uptime)"
