#!/usr/bin/env bash
# Builds only the named programs (and the libraries they need) into build/bin/, quietly: the
# compiler's output goes to build/programs.log and is shown in full when the build fails.
# The build folder is configured only when it has not been yet, or not to the end (a build
# keeps itself up to date with the CMake files); a first configuration leaves the tests out,
# which ./test adds.
#   build_programs.sh tavik untabber gridclip curvestab curvefilt
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh programs
mkdir -p build
log=build/programs.log
if [ ! -f build/CMakeCache.txt ] || [ ! -f build/Makefile ]; then
  echo "Configuring the build in build/ ..."
  if ! cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_TESTS=OFF >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
fi
start=$SECONDS
echo "Building $* (compiler output in $log) ..."
# On a terminal one line shows how far the build is.
progress() {
  if [ -t 1 ]; then
    while IFS= read -r line; do
      if [[ "$line" =~ ^\[\ *([0-9]+)%\] ]]; then printf '\r  %3s%%' "${BASH_REMATCH[1]}"; fi
    done
    printf '\r'
  else
    cat >/dev/null
  fi
}
if ! cmake --build build -j "$(nproc)" --target "$@" 2>&1 | tee "$log" | progress; then
  cat "$log" >&2
  echo "The build failed (the compiler's output above)." >&2
  exit 1
fi
echo "Built in $((SECONDS - start)) s."
