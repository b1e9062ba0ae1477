#!/usr/bin/env bash
# Configures and builds the whole suite with its tests into build/ (programs in build/bin/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_TESTS=ON >/dev/null
cmake --build build -j "$(nproc)"
