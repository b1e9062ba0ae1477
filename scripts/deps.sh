#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build and test, only those missing.
set -euo pipefail
need=(g++ cmake make pkg-config libgtest-dev libbenchmark-dev liblapack-dev libopenblas-dev
      libplplot-dev plplot-driver-cairo plplot-driver-xwin libx11-dev gfortran xvfb xdotool)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
