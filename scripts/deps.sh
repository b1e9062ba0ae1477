#!/usr/bin/env bash
# Installs the Debian packages the suite needs, only those missing, with apt-get.
#   deps.sh programs   what the five programs need to build and run
#   deps.sh            that, and what the tests and benchmarks need too
# apt-get's output goes to a log that is shown only when the installation fails.
set -euo pipefail
need=(g++ cmake make pkg-config libplplot-dev plplot-driver-cairo plplot-driver-xwin libx11-dev)
if [ "${1:-all}" != programs ]; then
  need+=(libgtest-dev libbenchmark-dev liblapack-dev libopenblas-dev gfortran xvfb xdotool)
fi
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing the missing Debian packages: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  log="$(mktemp "${TMPDIR:-/tmp}/suite-apt-XXXXXX.log")"
  if ! { $sudo_cmd apt-get update -qq &&
         DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends \
           "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "The packages could not be installed (apt-get's output above)." >&2
    exit 1
  fi
  rm -f "$log"
fi
