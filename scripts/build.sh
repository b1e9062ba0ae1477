#!/usr/bin/env bash
# Configures and builds the whole suite with its tests into build/ (programs in build/bin/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The file-API query tells scripts/build_programs.sh (./run) that the folder was configured to
# the end, so that it leaves the folder's options as they are.
mkdir -p build/.cmake/api/v1/query
: >build/.cmake/api/v1/query/cmakeFiles-v1
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_TESTS=ON >/dev/null
cmake --build build -j "$(nproc)"
