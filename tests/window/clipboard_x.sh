#!/usr/bin/env bash
# SDL's clipboard on a private X server: the test program given runs its clipboard test there
# (it copies on a game thread of its own, as the engine does, and has xclip paste the text).
# Usage: clipboard_x.sh <test program> [its arguments]
# Exit status: 0 passed, 77 no X server or no xclip here, else failed.
set -u
. "$(dirname "$0")/x_session.sh"
engine=$1
shift
e2e_require_tools xclip
e2e_start_x
CLIPBOARD_X_SERVER=$DISPLAY LD_PRELOAD=$e2e_preload timeout -k 10 300 "$engine" "$@" ||
  fail "the clipboard test on the X server failed"
