#!/usr/bin/env bash
# Builds only the named programs (and the libraries they need) into build/bin/, quietly: the
# compiler's output goes to build/programs.log and is shown in full when the build fails.
# The build folder is configured only when it has not been yet, or not to the end (a build
# keeps itself up to date with the CMake files), with any CMake generator (CMAKE_GENERATOR);
# a first configuration leaves the tests out, which ./test adds, and a folder configured before
# keeps its options (the tests stay in a folder ./test configured).
#   build_programs.sh tavik untabber gridclip curvestab curvefilt
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh programs
mkdir -p build
log=build/programs.log
# CMake answers this file-API query only once it has written the build system, whatever the
# generator: a reply means that the last configuration that got that far went to the end.
# (./test's scripts/build.sh asks it too.) A folder whose cache was deleted since is configured
# again too: a build there could not start.
query=build/.cmake/api/v1/query/cmakeFiles-v1
if [ ! -f build/CMakeCache.txt ] ||
   ! compgen -G 'build/.cmake/api/v1/reply/index-*.json' >/dev/null; then
  mkdir -p "${query%/*}"
  : >"$query"
  options=()
  if [ ! -f build/CMakeCache.txt ]; then
    options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_TESTS=OFF)
  fi
  echo "Configuring the build in build/ ..."
  if ! cmake -S . -B build "${options[@]}" >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
fi
start=$SECONDS
echo "Building $* (compiler output in $log) ..."
# On a terminal one line shows how far the build is: "[ 42%]" in Makefile builds, "[21/50]" in
# Ninja builds.
progress() {
  if [ -t 1 ]; then
    while IFS= read -r line; do
      if [[ "$line" =~ ^\[\ *([0-9]+)%\] ]]; then
        printf '\r  %3s%%' "${BASH_REMATCH[1]}"
      elif [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
        printf '\r  %3s%%' "$((BASH_REMATCH[1] * 100 / BASH_REMATCH[2]))"
      fi
    done
    printf '\r'
  else
    cat >/dev/null
  fi
}
# Every processor, unless CMAKE_BUILD_PARALLEL_LEVEL says how many jobs (cmake --build reads it).
jobs=()
[ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] || jobs=(-j "$(nproc)")
if ! cmake --build build "${jobs[@]}" --target "$@" 2>&1 | tee "$log" | progress; then
  cat "$log" >&2
  echo "The build failed (the compiler's output above)." >&2
  exit 1
fi
echo "Built in $((SECONDS - start)) s."
