#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the suite,
# every test program again in three shuffled orders, the whole suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets.
# Each stage prints its wall and processor time; the run ends on one line
# "tests: N passed, N failed, N skipped". A run that leaves the checkout
# changed outside build/ fails and names what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
status=0

# ---- the checkout before the run ----------------------------------------------------------------
# What git sees outside build/ (scripts/checkout-state.sh). The run must end
# with the same.
source scripts/checkout-state.sh
checkout_before=""
git rev-parse --is-inside-work-tree >/dev/null 2>&1 && checkout_before=$(checkout_state)$'\n'

# ---- stage timing -------------------------------------------------------------------------------
# Processor time of this shell's finished children, in clock ticks.
child_ticks() {
  local s
  read -r s </proc/$$/stat
  s=${s##*) }
  set -- $s
  echo $(( ${14} + ${15} ))
}
tick_hz=$(getconf CLK_TCK)
stage_name="" stage_start=0 stage_ticks=0 stages=""
stage() {
  if [ -n "$stage_name" ]; then
    local line
    line=$(printf 'stage %-10s %5d s wall, %6d s processor' "$stage_name" $((SECONDS - stage_start)) \
      $(( ($(child_ticks) - stage_ticks) / tick_hz )))
    echo "$line"
    stages+="$line"$'\n'
  fi
  stage_name=${1:-} stage_start=$SECONDS stage_ticks=$(child_ticks)
}

# ---- install, layers, build ---------------------------------------------------------------------
stage install
bash scripts/install-deps.sh
bash scripts/check-layers.sh

# The tests need optimised code, not debug information nor every optimisation;
# the demo run builds in the same tree (scripts/configure.sh).
stage build
bash scripts/configure.sh
cmake --build build/test -j "$jobs"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software

# ---- the suite ----------------------------------------------------------------------------------
# The ordinary windows (GTK) are tested on virtual displays of their own, a
# few side by side; CTest hands one to each test that asks (its resource file).
stage tests
display_pids=()
trap 'for p in "${display_pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
# Starts a virtual display and appends its number to $displays.
displays=""
start_display() {
  local f
  f=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$f" 2>/dev/null &
  display_pids+=($!)
  for _ in $(seq 600); do [ -s "$f" ] && break; sleep 0.05; done
  displays+="$(head -n 1 "$f") "
  rm -f "$f"
}
for _ in $(seq $(( jobs < 4 ? jobs : 4 ))); do start_display; done
displays_file=build/test/displays.json
{
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": ['
  sep=""
  for d in $displays; do printf '%s{"id": "%s", "slots": 1}' "$sep" "$d"; sep=", "; done
  printf ']}]}\n'
} >"$displays_file"
set -- $displays
export DISPLAY=":$1"
log=build/test/ctest.log
# CTest's option that names its resource file (RESOURCE_SPEC_FILE in its scripts).
resources_option=--RESOURCE-SPEC-FILE
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 300 "${resources_option,,}" "$PWD/$displays_file" |
  tee "$log" ||
  status=1

# ---- shuffled runs ------------------------------------------------------------------------------
# Every test program once more in each of three shuffled orders, side by side,
# each run on a virtual display of its own. The seeds are new each run
# (HALL_TEST_SEEDS="a b c" repeats a run); a failure names its seed.
stage shuffled
seeds=${HALL_TEST_SEEDS:-"$((RANDOM % 99999 + 1)) $((RANDOM % 99999 + 1)) $((RANDOM % 99999 + 1))"}
rm -f build/test/shuffled-*.log build/test/shuffled-*.failed
# Test programs, the largest first so that the longest runs start first.
programs() { find "$1"/tests -maxdepth 1 -name 'test_*' -type f -perm -u+x -printf '%s %p\n' | sort -rn | cut -d' ' -f2; }
for program in $(programs build/test); do
  for seed in $seeds; do
    echo "build/test/shuffled-$(basename "$program")-$seed.log $program --gtest_shuffle --gtest_random_seed=$seed"
  done
done | xargs -P "$jobs" -L 1 bash scripts/run-program.sh
shuffled_runs=$(find build/test -maxdepth 1 -name 'shuffled-*.log' | wc -l)
shuffled_failed=$(find build/test -maxdepth 1 -name 'shuffled-*.failed' | wc -l)
[ "$shuffled_failed" -eq 0 ] || { cat build/test/shuffled-*.failed; status=1; }

# ---- sanitized suite and fuzz targets -----------------------------------------------------------
# The whole suite again, built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in a folder of its own; the first report of
# either ends the program that made it. The fuzz targets come from the same
# library objects, so the program's sources are compiled once for both.
# Each test program runs in a few shards side by side, each shard in one
# process on a display of its own. Leaks inside system libraries are
# suppressed by name (scripts/sanitizer/lsan.supp), as are the undefined-
# behaviour reports about a system library's own objects
# (scripts/sanitizer/ubsan.supp).
stage sanitized
CC=clang CXX=clang++ cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DHALL_SANITIZE=ON -DHALL_BUILD_FUZZ=ON -DHALL_BUILD_BENCH=OFF -DHALL_BUILD_TOOL_PROGRAMS=OFF >/dev/null
cmake --build build/asan -j "$jobs"
rm -f build/asan/run-*.log build/asan/run-*.failed
shards=4
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/scripts/sanitizer/ubsan.supp"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizer/lsan.supp:print_suppressions=0"
for program in $(programs build/asan); do
  for shard in $(seq 0 $((shards - 1))); do echo "$shard build/asan/run-$(basename "$program")-$shard.log $program"; done
done | xargs -P "$jobs" -L 1 sh -c \
  'GTEST_TOTAL_SHARDS='"$shards"' GTEST_SHARD_INDEX=$0 exec bash scripts/run-program.sh "$@"'
# Tests passed, failed and skipped, from each shard's summary; a shard that
# failed with no failed test (a sanitizer's report, a leak at exit, a time-out)
# counts as one failure.
count() { cat build/asan/run-*.log | sed -n "s/^\[  $1 *\] \([0-9]*\) tests\{0,1\}[.,].*/\1/p" | awk '{n += $1} END {print n + 0}'; }
asan_passed=$(count PASSED) asan_failed=$(count FAILED) asan_skipped=$(count SKIPPED)
for f in $(find build/asan -maxdepth 1 -name 'run-*.failed'); do
  grep -q '^\[  FAILED  \] [0-9]* tests\{0,1\}, listed below' "${f%.failed}.log" || asan_failed=$((asan_failed + 1))
done
[ -z "$(find build/asan -maxdepth 1 -name 'run-*.failed')" ] || { cat build/asan/run-*.failed; status=1; }
unset ASAN_OPTIONS UBSAN_OPTIONS

# Fuzz targets, each for a bounded time: 30 s on eight cores, scaled with the
# number of cores (at least 5 s), so the stage takes the same time anywhere.
stage fuzz
fuzz_failed=0
if [ -d fuzz ] && [ -n "$(ls fuzz/*.cpp 2>/dev/null)" ]; then
  fuzz_seconds=$(( jobs * 30 / 8 ))
  [ "$fuzz_seconds" -ge 5 ] || fuzz_seconds=5
  bash scripts/fuzz.sh "$fuzz_seconds" build/asan || { fuzz_failed=1; status=1; }
fi
stage

# ---- the checkout after the run -----------------------------------------------------------------
checkout_changed=0
if [ -n "$checkout_before" ]; then
  checkout_after=$(checkout_state)$'\n'
  if [ "$checkout_after" != "$checkout_before" ]; then
    checkout_changed=1 status=1
    echo "The run changed the checkout (status, path, content digest; outside build/):"
    diff <(printf '%s' "$checkout_before") <(printf '%s' "$checkout_after") |
      sed -n 's/^< \(..*\)/  before: \1/p; s/^> \(..*\)/  after:  \1/p' || true
  fi
fi

# ---- one closing line ---------------------------------------------------------------------------
total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
failed=$(sed -n 's/.* \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -n 1)
skipped=$(grep -c '(Skipped)' "$log" || true)
total=${total:-0} failed=${failed:-0}
printf '%s' "$stages"
echo "normal build: $((total - failed - skipped)) passed, ${failed} failed, ${skipped} skipped;" \
  "shuffled runs (seeds ${seeds}): $((shuffled_runs - shuffled_failed)) passed, ${shuffled_failed} failed;" \
  "under sanitizers: ${asan_passed} passed, ${asan_failed} failed, ${asan_skipped} skipped"
echo "fuzz targets: $([ "$fuzz_failed" = 1 ] && echo "at least one failed (see above)" || echo "all clean")"
echo "checkout: $([ -z "$checkout_before" ] && echo "not checked (not a git work tree)" ||
  { [ "$checkout_changed" = 1 ] && echo "changed by the run (see above)" || echo "left unchanged"; })"
echo "tests: $((total - failed - skipped)) passed, $((failed + shuffled_failed + asan_failed + fuzz_failed + checkout_changed)) failed, ${skipped} skipped"
exit "$status"
