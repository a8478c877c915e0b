#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + AddressSanitizer) and runs
# each for the given number of seconds (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHALL_BUILD_TESTS=OFF -DHALL_BUILD_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target fuzz_all
for src in fuzz/*.cpp; do
  name="fuzz_$(basename "${src%.cpp}")"
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  echo "== $name for ${seconds}s"
  "build/fuzz/fuzz/$name" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 "$corpus" 2>&1 | tail -n 3
done
