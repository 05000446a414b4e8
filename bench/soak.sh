#!/usr/bin/env bash
# A long run of the sample game under a private X server: the story plays over and over in
# auto mode, and once a minute the engine's resident memory, threads, open files and CPU are
# written down, to show that they stay flat.
#
#   bash bench/soak.sh [build folder, default build/release] [minutes, default 60]
#                      [report, default soak-<build name>.txt] [engine arguments...]
#
# The run answers the question of the third click, switches auto mode on with Up during the
# story's first line, and from then on presses Down each time the story has ended (its window
# has gone), which plays it again (see tests/support/sample_game_messages.h). Each line of the
# report:
#   minute  rss_kib  threads  open_files  cpu_percent  stories
# (cpu_percent of one core over the minute; stories: the plays of the story ended so far). At
# the end the engine is quit through Esc and OK and must end with status 0; the report ends
# with a summary: the memory once the first story has ended and at the end, the growth per hour
# (a straight line fitted through the minutes after the first story), and the threads and open
# files seen. On a sanitizer build the engine's reports go to the report's .log beside it, and
# any report fails the run (leaks are checked at the end, as the end-to-end tests do).
# Say the processor and the load (both printed) with the figures.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
minutes=${2:-60}
report=${3:-soak-$(basename "$build").txt}
shift $(($# < 3 ? $# : 3))
report=$(realpath -m "$report")
log=${report%.txt}.log
engine=$(realpath "$build/movra")
maker=$(realpath "$build/tools/make_sample_game")
caption="MOVRA サンプル"
source tests/window/x_session.sh
# On a sanitizer build the leak check at the end sees what run-time loaded libraries hold, as
# in the end-to-end tests.
if [ -z "${KEEP_LIBRARIES_LOADED:-}" ] && ldd "$engine" | grep -q asan &&
  [ -e "$build/tests/libkeep_libraries_loaded.so" ]; then
  export KEEP_LIBRARIES_LOADED=$(realpath "$build/tests/libkeep_libraries_loaded.so")
fi

e2e_require_tools
e2e_start_x
folder=$e2e_private/game
"$maker" "$folder" >/dev/null || fail "the sample game could not be made"
export XDG_DATA_HOME=$e2e_private
exec 3>&2 2>"$log"  # the engine's standard error, where a sanitizer writes its reports
: >"$report"
say() { echo "$*" | tee -a "$report" >&3; }
say "soak of $engine for $minutes min, started $(date -Is)"
say "processor: $(lscpu | sed -n 's/^Model name: *//p') ($(nproc) CPUs)"
say "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"

e2e_start_engine "$@"
e2e_focus "$window"
e2e_wait_settled "the scene"
e2e_click_at 700 560 "the first click's pictures"
e2e_click_at 700 560 "the second click's star"
e2e_click_at 700 560 "the question of the third click"
scene=$e2e_private/scene.rgb
cp "$e2e_shot" "$scene"
timeout 10 xdotool mousemove --window "$window" 400 324 click 1  # the first line

# The story's window: its top edge once faded in; the rows it covers (without the wait
# gauge's), which show the scene again once it has gone.
window_edge=(100 441 a0b0d0)
window_gone() { e2e_look && e2e_rows_match "$scene" 440 585; }
e2e_wait_pixel "the story's window" "${window_edge[@]}" 60
timeout 10 xdotool key Up  # auto mode

# Once a minute: the figures of the minute.
stories_file=$e2e_private/stories
echo 0 >"$stories_file"
sample() {
  local minute=0 before after hz
  hz=$(getconf CLK_TCK)
  before=$(awk '{ print $14 + $15 }' "/proc/$engine_pid/stat")
  while kill -0 "$engine_pid" 2>/dev/null; do
    sleep 60
    minute=$((minute + 1))
    after=$(awk '{ print $14 + $15 }' "/proc/$engine_pid/stat" 2>/dev/null) || break
    printf '%d %d %d %d %.1f %d\n' "$minute" \
      "$(awk '/^VmRSS:/ { print $2 }' "/proc/$engine_pid/status")" \
      "$(awk '/^Threads:/ { print $2 }' "/proc/$engine_pid/status")" \
      "$(ls "/proc/$engine_pid/fd" | wc -l)" \
      "$(awk -v t=$((after - before)) -v hz="$hz" 'BEGIN { print 100 * t / hz / 60 }')" \
      "$(cat "$stories_file")" | tee -a "$report" >&3
    before=$after
  done
}
say "minute rss_kib threads open_files cpu_percent stories"
sample &
sampler=$!

end=$(e2e_deadline $((minutes * 60)))
stories=0
first_story_rss=
while e2e_before "$end"; do
  e2e_wait_for "the end of story $((stories + 1))" 300 window_gone
  stories=$((stories + 1))
  echo "$stories" >"$stories_file"
  [ -n "$first_story_rss" ] ||
    first_story_rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$engine_pid/status")
  e2e_before "$end" || break
  timeout 10 xdotool key Down  # the story again
  e2e_wait_pixel "the window of story $((stories + 1))" "${window_edge[@]}" 60
done

kill "$sampler" 2>/dev/null
wait "$sampler" 2>/dev/null
final_rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$engine_pid/status")
e2e_quit_through_box "$caption"
e2e_wait_for_clean_end
exec 2>&3

say "stories played: $stories"
say "memory once the first story had ended: $first_story_rss KiB; at the end: $final_rss KiB"
awk 'NR > 1 && $1 ~ /^[0-9]+$/ { print }' "$report" | awk -v first="$first_story_rss" '
  { n++; x[n] = $1; y[n] = $2; th[$3]++; fd[$4]++ }
  END {
    # The minutes after the first story (the first minute holds it): a least-squares line.
    for (i = 2; i <= n; i++) { m++; sx += x[i]; sy += y[i]; sxx += x[i] * x[i]; sxy += x[i] * y[i] }
    if (m >= 2 && m * sxx != sx * sx) {
      slope = (m * sxy - sx * sy) / (m * sxx - sx * sx)
      printf "growth: %.1f KiB per hour (a line through minutes 2 to %d)\n", slope * 60, x[n]
    }
    printf "threads seen:"; for (t in th) printf " %s (%d min)", t, th[t]; printf "\n"
    printf "open files seen:"; for (f in fd) printf " %s (%d min)", f, fd[f]; printf "\n"
  }' | tee -a "$report"
say "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$log"; then
  say "sanitizer reports: see $log"
  exit 1
fi
say "no sanitizer report"
echo "ok"
