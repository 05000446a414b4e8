#!/usr/bin/env bash
# A build for a game folder of one's own, as a player makes it: configured with MOVRA_GAME_DIR
# on a copy of the sample game whose GAME.ini has another title, the engine starts on that
# folder and refuses the unchanged sample; a folder without SE.dat stops the configure with an
# error that names the file. Only the engine is built, in a build folder of this test's own,
# with the compilers and flags of the tree that runs the test (a CMake settings file): what is
# tested is which data it accepts, and through the compiler cache only the digests' object is
# compiled anew.
# Usage: game_folder_build.sh <source> <test build folder> <make_sample_game> <generator>
#        <settings file>
# Environment: JOBS  the build's parallel jobs (default: every core)
set -uo pipefail
source_dir=$1 build=$2 make_sample_game=$3 generator=$4 settings=$5

fail() { echo "FAIL: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_sample_game" "$work/sample" || fail "the sample game was not written"
cp -r "$work/sample" "$work/own"
LC_ALL=C sed -i '1s/.*/My own game\r/' "$work/own/GAME.ini"
cp -r "$work/sample" "$work/missing"
rm "$work/missing/SE.dat"

configure() {
  cmake -S "$source_dir" -B "$build" -G "$generator" -C "$settings" -DENGINE_TESTS=OFF \
    -DENGINE_BENCH=OFF -DMOVRA_GAME_DIR="$1"
}

# A missing data file: the configure ends with an error that names it.
configure "$work/missing" >"$work/missing.out" 2>&1 && fail "the configure without SE.dat passed"
grep -q "has no SE.dat" "$work/missing.out" || { cat "$work/missing.out"; fail "no error naming SE.dat"; }

configure "$work/own" >"$work/own.out" 2>&1 || { cat "$work/own.out"; fail "the configure failed"; }
cmake --build "$build" --target movra -j "${JOBS:-$(nproc)}" >"$work/build.out" 2>&1 ||
  { tail -50 "$work/build.out"; fail "the engine did not build"; }

# Without a display the engine ends at its window: every check before it, the data-file check
# included, has passed. A refused folder ends at the data-file check, with its message.
start_on() {
  local folder=$1
  mkdir -p "$work/runtime"
  ln -sf "$build/movra" "$folder/movra"
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work/runtime" \
    timeout -k 10 120 "$folder/movra" </dev/null 2>"$folder.err"
  echo "$?" >"$folder.status"
  case $(cat "$folder.status") in
    124 | 137) cat "$folder.err"; fail "waited 120 s for the engine to end on $(basename "$folder")" ;;
  esac
}
start_on "$work/own"
grep -qx 'ウィンドウ作成エラー' "$work/own.err" ||
  { cat "$work/own.err"; fail "the engine did not accept the folder it was built for"; }
start_on "$work/sample"
grep -qx 'このアプリは『ＶＡＬＭＯＲＥ』専用です。' "$work/sample.err" ||
  { cat "$work/sample.err"; fail "the engine did not refuse the unchanged sample"; }
[ "$(cat "$work/sample.status")" -ne 0 ] || fail "the refused start ended with 0"
echo "the build for the folder accepts it and refuses the sample"
