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
# Every processor, unless CMAKE_BUILD_PARALLEL_LEVEL says how many jobs (cmake --build reads it).
jobs=()
[ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] || jobs=(-j "$(nproc)")
cmake --build build "${jobs[@]}"
