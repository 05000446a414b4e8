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
engine=$(realpath "$build/movra")
maker=$(realpath "$build/tools/make_sample_game")
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }
done

private=$(mktemp -d)
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$private/display" 2>/dev/null &
xvfb=$!
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$private"
}
trap cleanup EXIT
for _ in $(seq 600); do [ -s "$private/display" ] && break; sleep 0.05; done
export DISPLAY=:$(head -1 "$private/display") XDG_RUNTIME_DIR=$private SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=0

"$maker" "$private/game"
ln -s "$engine" "$private/game/movra"
"$private/game/movra" "${switches[@]}" &
pid=$!
for _ in $(seq 600); do
  xdotool search --pid "$pid" >/dev/null 2>&1 && break
  sleep 0.05
done
sleep 2  # the scenario's timed waits are over: the game waits for a click

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle CPU: %.2f %% of one core (%d ticks at %d Hz over %d s)\n", 100 * t / hz / s, t, hz, s }'
echo "load: $(uptime)"
