#!/usr/bin/env bash
# Fails when a C++ file of the project does not follow .clang-format, naming each such file.
# The files go to clang-format in batches, one batch a core: a process per file made the check
# take minutes on a busy machine.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
report=$(git ls-files -z '*.cpp' '*.h' |
         xargs -0 -n 64 -P "$(nproc)" clang-format --dry-run --Werror 2>&1 >/dev/null) || status=$?
bad=$(printf '%s\n' "$report" | sed -nE 's/^([^:]+):[0-9]+:[0-9]+: error: .*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  printf 'not formatted: %s\n' $bad
  exit 1
fi
if [ "$status" -ne 0 ]; then
  # clang-format failed without naming a file: it is missing, or broke.
  printf '%s\n' "$report" | tail -20
  echo "clang-format could not check the files"
  exit 1
fi
