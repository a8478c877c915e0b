#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-layers.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALL_BUILD_BENCH=ON >/dev/null
cmake --build build/test -j "$(nproc)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
# The ordinary windows (GTK) are tested on a virtual display of their own.
rm -f build/test/xvfb.display
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>build/test/xvfb.display 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 200); do [ -s build/test/xvfb.display ] && break; sleep 0.05; done
export DISPLAY=":$(head -n 1 build/test/xvfb.display)"
log=build/test/ctest.log
status=0
ctest --test-dir build/test --output-on-failure -j "$(nproc)" --timeout 300 | tee "$log" || status=$?

# Every test program once more in each of three shuffled orders. The seeds are
# new each run (HALL_TEST_SEEDS="a b c" repeats a run); a failure names its seed.
seeds=${HALL_TEST_SEEDS:-"$((RANDOM % 99999 + 1)) $((RANDOM % 99999 + 1)) $((RANDOM % 99999 + 1))"}
shuffled_failed=0 shuffled_runs=0
for program in build/test/tests/test_*; do
  [ -x "$program" ] && [ -f "$program" ] || continue
  for seed in $seeds; do
    shuffled_runs=$((shuffled_runs + 1))
    out=build/test/shuffled-$(basename "$program")-$seed.log
    if ! timeout 600 "$program" --gtest_shuffle --gtest_random_seed="$seed" >"$out" 2>&1; then
      echo "FAILED shuffled: $program --gtest_shuffle --gtest_random_seed=$seed (log: $out)"
      grep -E '^\[  FAILED  \]' "$out" | sort -u || true
      shuffled_failed=$((shuffled_failed + 1))
      status=1
    fi
  done
done

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# in a folder of its own; the first report of either ends the program that made it.
# Leaks inside system libraries are suppressed by name (scripts/sanitizer/lsan.supp).
sanitized_start=$SECONDS
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALL_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$(nproc)"
asan_log=build/asan/ctest.log
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizer/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$(nproc)" --timeout 600 | tee "$asan_log" || status=$?
sanitized_seconds=$((SECONDS - sanitized_start))

# Fuzz targets, each for a bounded time.
if [ -d fuzz ] && [ -n "$(ls fuzz/*.cpp 2>/dev/null)" ]; then
  bash scripts/fuzz.sh 30 || { fuzz_failed=1; status=1; }
fi

# One closing line for the whole run.
total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
failed=$(sed -n 's/.* \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -n 1)
skipped=$(grep -c '(Skipped)' "$log" || true)
total=${total:-0} failed=${failed:-0}
asan_total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$asan_log" | tail -n 1)
asan_failed=$(sed -n 's/.* \([0-9]*\) tests failed out of.*/\1/p' "$asan_log" | tail -n 1)
asan_skipped=$(grep -c '(Skipped)' "$asan_log" || true)
asan_total=${asan_total:-0} asan_failed=${asan_failed:-0}
echo "normal build: $((total - failed - skipped)) passed, ${failed} failed, ${skipped} skipped;" \
  "shuffled runs (seeds ${seeds}): $((shuffled_runs - shuffled_failed)) passed, ${shuffled_failed} failed;" \
  "under sanitizers: $((asan_total - asan_failed - asan_skipped)) passed, ${asan_failed} failed," \
  "${asan_skipped} skipped (${sanitized_seconds} s with the build)"
echo "fuzz targets: $([ "${fuzz_failed:-0}" = 1 ] && echo "at least one failed (see above)" || echo "all clean")"
echo "tests: $((total - failed - skipped)) passed, $((failed + shuffled_failed + asan_failed + ${fuzz_failed:-0})) failed, ${skipped} skipped"
exit "$status"
