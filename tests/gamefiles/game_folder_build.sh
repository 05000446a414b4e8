#!/usr/bin/env bash
# Builds for game folders of one's own as a player does, through scripts/run-game.sh, on copies
# of the sample game whose GAME.ini have other titles: each folder gets a build of its own, so
# that after building for a second folder the first folder's link still starts its game; a
# build refuses the unchanged sample; a folder without SE.dat stops the configure with an error
# that names the file. The builds take the compilers and flags of the tree that runs the test
# (a CMake settings file): what is tested is which data each accepts, and through the compiler
# cache only the digests' object is compiled anew. The game folders lie at fixed places in the
# test's work folder, so that the builds, named after their paths, are the same at every run.
# Usage: game_folder_build.sh <source> <work folder> <make_sample_game> <settings file>
# Environment: JOBS  the builds' parallel jobs (default: every core)
set -uo pipefail
source_dir=$1 work=$2 make_sample_game=$3 settings=$4

fail() { echo "FAIL: $*"; exit 1; }

folders=$work/folders
rm -rf "$folders"
mkdir -p "$folders" "$work/runtime"
"$make_sample_game" "$folders/sample" || fail "the sample game was not written"
for copy in own other missing; do cp -r "$folders/sample" "$folders/$copy"; done
LC_ALL=C sed -i '1s/.*/My own game\r/' "$folders/own/GAME.ini"
LC_ALL=C sed -i '1s/.*/Another game\r/' "$folders/other/GAME.ini"
rm "$folders/missing/SE.dat"

# Without a display the engine ends at its window: every check before it, the data-file check
# included, has passed. A refused folder ends at the data-file check, with its message.
without_display() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work/runtime" \
    GAME_BUILD_SETTINGS="$settings" timeout -k 10 1500 "$@" </dev/null
}
# Builds for a folder and starts it there, as the player's command does.
run_game() {
  without_display bash "$source_dir/scripts/run-game.sh" "$1" >"$1.out" 2>"$1.err"
  echo "$?" >"$1.status"
}
# Starts a folder's link, as later starts do.
start() {
  without_display "$1/movra" >"$1.out" 2>"$1.err"
  echo "$?" >"$1.status"
}
accepted() {
  grep -qx 'ウィンドウ作成エラー' "$1.err" ||
    { tail -50 "$1.out"; cat "$1.err"; fail "the engine did not accept $(basename "$1") ($2)"; }
}

# A missing data file: the configure ends with an error that names it.
run_game "$folders/missing"
[ "$(cat "$folders/missing.status")" -ne 0 ] || fail "the build without SE.dat passed"
# CMake folds its messages at a width, so where the line breaks depends on the folder's path.
tr -s ' \n' ' ' <"$folders/missing.err" | grep -q "has no SE.dat" ||
  { cat "$folders/missing.err"; fail "no error naming SE.dat"; }

run_game "$folders/own"
accepted "$folders/own" "the build for it"
run_game "$folders/other"
accepted "$folders/other" "the build for it"
start "$folders/own"
accepted "$folders/own" "its link, after the build for another folder"
[ "$(readlink "$folders/own/movra")" != "$(readlink "$folders/other/movra")" ] ||
  fail "both folders link the same build"

ln -sfn "$(readlink "$folders/own/movra")" "$folders/sample/movra"
start "$folders/sample"
grep -qx 'このアプリは『ＶＡＬＭＯＲＥ』専用です。' "$folders/sample.err" ||
  { cat "$folders/sample.err"; fail "the engine did not refuse the unchanged sample"; }
[ "$(cat "$folders/sample.status")" -ne 0 ] || fail "the refused start ended with 0"
echo "each folder's build accepts its folder, also after another's, and refuses the sample"
