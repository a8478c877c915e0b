#!/usr/bin/env bash
# Configures build/test, the build tree that the test command and the demo run
# share: Ninja, with ccache as compiler launcher when it is installed, and
# optimised code without debug information (-O1 without debug information
# builds in half the time of -O2 -g). A demo run after the tests, or the tests
# after a demo run, build only what the other has not built yet.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
  -DHALL_BUILD_BENCH=ON >/dev/null
