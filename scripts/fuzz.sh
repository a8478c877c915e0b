#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + AddressSanitizer) and runs
# each for the given number of seconds (default 30), as many at once as there
# are cores. A crash, a leak or an input running past 5 s fails the run.
#   fuzz.sh [seconds] [build folder]
# Without a build folder the targets are built alone in build/fuzz; the test
# command passes its sanitized build, which holds them too.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
tree="${2:-build/fuzz}"
if [ "$tree" = build/fuzz ]; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHALL_BUILD_TESTS=OFF -DHALL_BUILD_FUZZ=ON >/dev/null
fi
cmake --build "$tree" -j "$(nproc)" --target fuzz_all
export FUZZ_TREE=$PWD/$tree
# Some targets reach the login window's controls, which need a display.
if [ -z "${DISPLAY:-}" ]; then
  dfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dfile" 2>/dev/null &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$dfile"' EXIT
  for _ in $(seq 600); do [ -s "$dfile" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n 1 "$dfile")"
fi
mkdir -p "$tree/logs"
# Leaks inside system libraries (D-Bus at SDL's start-up, ...) are the same
# ones the sanitized test run suppresses; a leak in our code still fails.
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizer/lsan.supp:print_suppressions=0"
# Each target runs in an empty working folder of its own; an input that fails
# is kept beside its log, and a file the target leaves in the folder fails it.
run_one() {
  local name=$1 seconds=$2
  local corpus="$FUZZ_TREE/corpus/$name" log="$FUZZ_TREE/logs/$name.log" work left rc=0
  mkdir -p "$corpus"
  work=$(mktemp -d "${TMPDIR:-/tmp}/hall-fuzz-XXXXXX")
  (cd "$work" && exec "$FUZZ_TREE/fuzz/$name" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -artifact_prefix="$FUZZ_TREE/logs/$name-" "$corpus") >"$log" 2>&1 || rc=1
  left=$(cd "$work" && find . -mindepth 1 | sed 's|^\./||' | sort | head -n 20)
  rm -rf "$work"
  if [ "$rc" = 0 ] && [ -z "$left" ]; then
    echo "== $name: $(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1)"
  else
    echo "== $name FAILED (log: $log)"
    [ -z "$left" ] || while IFS= read -r f; do echo "left in its working folder: $f"; done <<<"$left"
    tail -n 30 "$log"
    return 1
  fi
}
export -f run_one
for src in fuzz/*.cpp; do basename "${src%.cpp}"; done | sed 's/^/fuzz_/' |
  xargs -P "$(nproc)" -I{} bash -c 'run_one "$@"' _ {} "$seconds"
