#!/usr/bin/env bash
# Runs one test program on a virtual display of its own, since focus and
# pointer are the display's, in an empty working folder of its own:
#   run-program.sh <log> <program> [arguments...]
# Writes the program's output to <log> and, when the run fails or leaves
# files in its working folder, beside it a .failed file naming the run, its
# failed tests and the files left.
set -uo pipefail
log=$(realpath -m "$1")
shift
program=$(realpath "$1")
shift
dfile=$(mktemp)
work=$(mktemp -d "${TMPDIR:-/tmp}/hall-run-XXXXXX")
# No reset when its last client leaves: a program whose only clients are the
# halls it starts would meet a display refusing connections while it resets.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dfile" 2>/dev/null &
xvfb=$!
for _ in $(seq 600); do [ -s "$dfile" ] && break; sleep 0.05; done
( cd "$work" && DISPLAY=":$(head -n 1 "$dfile")" timeout 1800 "$program" "$@" ) >"$log" 2>&1
rc=$?
left=$(cd "$work" && find . -mindepth 1 | sed 's|^\./||' | sort | head -n 20)
if [ "$rc" -ne 0 ] || [ -n "$left" ]; then
  {
    echo "FAILED: ${GTEST_SHARD_INDEX:+shard $GTEST_SHARD_INDEX of $GTEST_TOTAL_SHARDS: }$program $* (log: $log)"
    grep -E '^\[  FAILED  \] [A-Za-z]' "$log" | sort -u
    [ -z "$left" ] || while IFS= read -r f; do echo "left in its working folder: $f"; done <<<"$left"
  } >"${log%.log}.failed"
fi
kill "$xvfb" 2>/dev/null
rm -rf "$dfile" "$work"
exit 0
