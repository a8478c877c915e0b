#!/usr/bin/env bash
# Runs one test program in one shuffled order, on a virtual display of its own:
#   shuffled-run.sh <program> <seed>
# Writes build/test/shuffled-<program>-<seed>.log, and beside it a .failed
# file naming the run and its failed tests when the run fails.
set -uo pipefail
program=$1 seed=$2
out=build/test/shuffled-$(basename "$program")-$seed.log
dfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dfile" 2>/dev/null &
xvfb=$!
for _ in $(seq 600); do [ -s "$dfile" ] && break; sleep 0.05; done
if DISPLAY=":$(head -n 1 "$dfile")" timeout 900 "$program" --gtest_shuffle --gtest_random_seed="$seed" >"$out" 2>&1; then :
else
  {
    echo "FAILED shuffled: $program --gtest_shuffle --gtest_random_seed=$seed (log: $out)"
    grep -E '^\[  FAILED  \]' "$out" | sort -u
  } >"${out%.log}.failed"
fi
kill "$xvfb" 2>/dev/null
rm -f "$dfile"
exit 0
