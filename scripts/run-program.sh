#!/usr/bin/env bash
# Runs one test program on a virtual display of its own, since focus and
# pointer are the display's:
#   run-program.sh <log> <program> [arguments...]
# Writes the program's output to <log> and, when the run fails, beside it a
# .failed file naming the run and its failed tests.
set -uo pipefail
log=$1
shift
dfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dfile" 2>/dev/null &
xvfb=$!
for _ in $(seq 600); do [ -s "$dfile" ] && break; sleep 0.05; done
if ! DISPLAY=":$(head -n 1 "$dfile")" timeout 1800 "$@" >"$log" 2>&1; then
  {
    echo "FAILED: ${GTEST_SHARD_INDEX:+shard $GTEST_SHARD_INDEX of $GTEST_TOTAL_SHARDS: }$* (log: $log)"
    grep -E '^\[  FAILED  \] [A-Za-z]' "$log" | sort -u
  } >"${log%.log}.failed"
fi
kill "$xvfb" 2>/dev/null
rm -f "$dfile"
exit 0
