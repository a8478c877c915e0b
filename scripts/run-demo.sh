#!/usr/bin/env bash
# Installs what is missing and builds the hall client.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALL_BUILD_TESTS=OFF >/dev/null
cmake --build build/demo -j "$(nproc)"
echo "Built build/demo/hall."
