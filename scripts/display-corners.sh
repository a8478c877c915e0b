#!/usr/bin/env bash
# Shows that no test of the programs that use a display depends on where an
# earlier test left the pointer: every test runs alone, in a process of its
# own, after the pointer was parked at one corner of its display, once for
# each corner. A few virtual displays run side by side, one per runner.
#   display-corners.sh [-j runners] [--displays N,N,...] [build folder]
# Runners default to the number of cores, at most 4; --displays names the
# display numbers to start (one runner each) instead of free ones. Prints a
# line per failing test with its corner (its output is kept under
# <build folder>/display-corners/), then "N runs, N failed"; exits non-zero
# when a run failed. Writes only there and in a temporary folder.
set -uo pipefail
cd "$(dirname "$0")/.."

runners=$(nproc)
[ "$runners" -le 4 ] || runners=4
numbers=""
build=build/test
while [ $# -gt 0 ]; do
  case "$1" in
    -j) runners=$2; shift 2 ;;
    --displays) numbers=${2//,/ }; shift 2 ;;
    *) build=$1; shift ;;
  esac
done
[ -z "$numbers" ] || runners=$(wc -w <<<"$numbers")
bin=$(realpath "$build")/tests
programs="test_platform test_platform_forms test_hall_windows test_hall_session test_app"
corners="0,0 1279,0 0,1023 1279,1023"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/display-corners-XXXXXX")
runner_pids=()
cleanup() {
  for p in "${runner_pids[@]}"; do kill "$p" 2>/dev/null; done
  # Each runner's display, whatever became of the runner.
  cat "$tmp"/xvfb-* 2>/dev/null | while read -r p; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
logs="$build/display-corners"
rm -rf "$logs"
mkdir -p "$logs"

# ---- the runs: one line each, "<program> <test> <corner>" ---------------------------------------
for program in $programs; do
  [ -x "$bin/$program" ] || { echo "missing $bin/$program: build first" >&2; exit 2; }
  # --gtest_list_tests: a suite line ends in '.', its tests follow indented;
  # parameterised ones carry a comment after the name.
  "$bin/$program" --gtest_list_tests | awk -v p="$program" '
    /^[^ ]/ { suite = $1 }
    /^  / && $1 !~ /^DISABLED_/ && suite !~ /^DISABLED_/ { print p, suite $1 }'
done >"$tmp/tests"
[ -s "$tmp/tests" ] || { echo "no tests listed" >&2; exit 2; }
for corner in $corners; do sed "s/\$/ $corner/" "$tmp/tests"; done >"$tmp/runs"
total=$(wc -l <"$tmp/runs")
echo 0 >"$tmp/next"
: >"$tmp/failed"
: >"$tmp/done"

# The next run's line number, shared by the runners.
take() {
  (
    flock 9
    n=$(($(cat "$tmp/next") + 1))
    echo "$n" >"$tmp/next"
    echo "$n"
  ) 9>"$tmp/lock"
}

# One runner: a display of its own, then runs taken from the list until none is left.
runner() {
  local id=$1 number=$2 dfile="$tmp/display-$1" display n line program test corner work log rc name
  if [ -n "$number" ]; then
    # Never another program's display.
    if [ -e "/tmp/.X$number-lock" ]; then
      echo "FAILED runner $id: display :$number is in use" | tee -a "$tmp/failed"
      return
    fi
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null &
    echo "$number" >"$dfile"
  else
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dfile" 2>/dev/null &
  fi
  local xvfb=$!
  echo "$xvfb" >"$tmp/xvfb-$id"
  for _ in $(seq 600); do
    kill -0 "$xvfb" 2>/dev/null || break
    [ -s "$dfile" ] && DISPLAY=":$(head -n 1 "$dfile")" xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.05
  done
  if ! kill -0 "$xvfb" 2>/dev/null || ! [ -s "$dfile" ]; then
    echo "FAILED runner $id: its display did not start" | tee -a "$tmp/failed"
    return
  fi
  display=":$(head -n 1 "$dfile")"
  while n=$(take) && [ "$n" -le "$total" ]; do
    line=$(sed -n "${n}p" "$tmp/runs")
    read -r program test corner <<<"$line"
    work=$(mktemp -d "$tmp/work-XXXXXX")
    log="$tmp/run-$n.log"
    if DISPLAY=$display xdotool mousemove "${corner%,*}" "${corner#*,}" >"$log" 2>&1; then
      ( cd "$work" && DISPLAY=$display SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
          timeout 300 "$bin/$program" --gtest_filter="$test" ) >"$log" 2>&1
      rc=$?
    else
      rc=pointer
    fi
    # A run counts when its one test ran and the program ended well.
    if [ "$rc" != 0 ] || ! grep -q '^\[==========\] 1 test from 1 test suite ran' "$log"; then
      name="$program-${test//\//_}-${corner/,/x}.log"
      echo "FAILED $program $test with the pointer at $corner (status $rc, log: $logs/$name)" | tee -a "$tmp/failed"
      cp "$log" "$logs/$name"
    fi
    rm -rf "$work" "$log"
    echo "$n" >>"$tmp/done"
  done
}

start=$SECONDS
set -- $numbers
for id in $(seq "$runners"); do
  runner "$id" "${1:-}" &
  runner_pids+=($!)
  [ $# -eq 0 ] || shift
done
wait "${runner_pids[@]}"
runner_pids=()
made=$(wc -l <"$tmp/done")
[ "$made" -eq "$total" ] || echo "FAILED $((total - made)) of $total runs were not made" | tee -a "$tmp/failed"
failed=$(wc -l <"$tmp/failed")
echo "$made runs, $failed failed ($((SECONDS - start)) s, $runners displays)"
[ "$failed" -eq 0 ]
