#!/usr/bin/env bash
# Where the time to the first frame goes: the sample game started under a private X server with
# strace watching only the calls that mark the start-up steps (file opens, the X connection,
# thread starts; strace's seccomp filter lets every other call run untraced), and the time of
# each step's first mark from the moment the program was executed, as medians of several runs.
#
#   bash bench/first_frame_steps.sh [build folder, default build/release] [runs, default 7]
#                                   [engine switches, e.g. /B]
#
# The marks add a little time of their own (most of it for the hundred custom glyph files the
# text engine looks for), so the last lines run a few milliseconds later than in
# bench/first_frame.sh, which measures without strace. Say the load (printed) with the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-7}
shift $(($# < 2 ? $# : 2))
source bench/private_game.sh Xvfb strace
log=$private/frames
export MOVRA_BENCH_FRAME_TIMES=$log

# One run: prints "<step>\t<ms>" for each step seen.
run_once() {
  rm -f "$log" "$private/trace"
  strace --seccomp-bpf -f -ttt -o "$private/trace" -e trace=execve,openat,connect,clone3 \
    "$private/game/movra" "$@" &
  local tracer=$!
  for _ in $(seq 2000); do
    grep -q picture "$log" 2>/dev/null && break
    sleep 0.005
  done
  engine_pid=$(awk '/execve/ { print $1; exit }' "$private/trace")
  kill -KILL "$engine_pid" 2>/dev/null || true
  wait "$tracer" 2>/dev/null || true
  engine_pid=
  grep -q picture "$log" 2>/dev/null || { echo "no picture within 10 s" >&2; exit 1; }
  awk -v folder="$private/game" '
    function ms(t) { return (t - t0) * 1000 }
    function mark(step, t) { if (!(step in seen)) { seen[step] = 1; printf "%s\t%.1f\n", step, ms(t) } }
    FILENAME ~ /frames$/ {
      t = $1 / 1e9
      mark("first frame shown", t)
      if ($2 == "picture") mark("first picture shown", t)
      next
    }
    /execve\(/ && main == "" { main = $1; t0 = $2 }
    /\.lock"/ { mark("instance lock (libraries loaded)", $2) }
    $0 ~ folder "/GAME.ini" { mark("game files: GAME.ini", $2) }
    $0 ~ folder "/BGM.dat" { mark("digest check", $2) }
    $0 ~ folder "/scenario.dat" { mark("scenario load", $2) }
    $0 ~ folder "/textdata.bin" { mark("scenario texts written", $2) }
    /X11-unix/ { mark("X connection (window system)", $2) }
    /libGL\.so/ { mark("SDL renderer: OpenGL loaded", $2) }
    /frames"/ { mark("window and SDL renderer ready", $2) }
    $1 != main && $0 ~ folder "/graphic.bin" { mark("game thread: graphics start", $2) }
    $1 != main && $0 ~ folder "/fontdata.000" { mark("game thread: text engine", $2) }
    $1 != main && $0 ~ folder "/BGM.ini" { mark("game thread: sound start", $2) }
  ' "$private/trace" "$log"
}

run_once "$@" >/dev/null  # warms the file cache
: >"$private/steps"
for _ in $(seq "$runs"); do run_once "$@" >>"$private/steps"; done
echo "start-up steps of the sample game ($runs runs; ms from the exec, medians; switches: ${*:-none})"
awk -F'\t' '
  { if (!($1 in n)) order[++steps] = $1; v[$1, ++n[$1]] = $2 }
  END {
    for (i = 1; i <= steps; ++i) {
      s = order[i]; m = n[s]
      for (a = 1; a <= m; ++a) x[a] = v[s, a]
      for (a = 1; a <= m; ++a) for (b = a + 1; b <= m; ++b) if (x[b] < x[a]) { t = x[a]; x[a] = x[b]; x[b] = t }
      printf "%8.1f  %s\n", (m % 2) ? x[(m + 1) / 2] : (x[m / 2] + x[m / 2 + 1]) / 2, s
    }
  }' "$private/steps" | sort -n
echo "load: $(uptime)"
