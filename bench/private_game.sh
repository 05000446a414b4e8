# Sourced by the benchmarks that run the sample game in the real program. Given $build (the
# build folder) and the tools to check as arguments, it starts a private X server, makes the
# sample game in a private folder ($private/game, the engine linked into it) and sets the
# environment for it; on exit the engine ($engine_pid, when set) and the server are ended and
# the folder removed.
#   source bench/private_game.sh Xvfb xdotool
for tool in "$@"; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }
done
engine=$(realpath "$build/movra")
maker=$(realpath "$build/tools/make_sample_game")

private=$(mktemp -d)
# -noreset: the engine is started many times over; the server must not start itself over (and
# refuse connections for that moment) each time the last one has quit.
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset >"$private/display" 2>/dev/null &
xvfb=$!
engine_pid=
cleanup() {
  [ -n "$engine_pid" ] && kill -KILL "$engine_pid" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$private"
}
trap cleanup EXIT
for _ in $(seq 600); do [ -s "$private/display" ] && break; sleep 0.05; done
export DISPLAY=:$(head -1 "$private/display") XDG_RUNTIME_DIR=$private XDG_DATA_HOME=$private
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0

"$maker" "$private/game"
ln -s "$engine" "$private/game/movra"
