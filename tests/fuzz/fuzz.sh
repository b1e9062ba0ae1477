#!/usr/bin/env bash
# Runs one fuzzer of a fuzz build (cmake -DSUITE_FUZZ=ON with clang) on its checked-in corpus.
# New inputs go to a work corpus in the build folder, crash inputs (and hangs, out-of-memory)
# to BUILD/tests/fuzz/artifacts/. Every path is absolute: the targets work in a private folder,
# made in /dev/shm when there is one (files there cost no disk; FUZZ_TMPDIR chooses another).
#
#   tests/fuzz/fuzz.sh BUILD TARGET [libFuzzer options...]
#   tests/fuzz/fuzz.sh build-fuzz format -runs=10000000
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD TARGET [libFuzzer options...]" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
target="$2"
shift 2
fuzzer="$build/tests/fuzz/fuzz_$target"
[ -x "$fuzzer" ] || { echo "no fuzzer $fuzzer (configure with -DSUITE_FUZZ=ON)" >&2; exit 2; }
work="$build/tests/fuzz/work/$target"
artifacts="$build/tests/fuzz/artifacts"
mkdir -p "$work" "$artifacts"
dict=()
[ -f "$here/dict/$target.dict" ] && dict=(-dict="$here/dict/$target.dict")
tmp="${FUZZ_TMPDIR:-/dev/shm}"
[ -d "$tmp" ] && [ -w "$tmp" ] && export TMPDIR="$tmp"
exec "$fuzzer" -artifact_prefix="$artifacts/$target-" -timeout=10 -rss_limit_mb=2048 \
  "${dict[@]}" "$@" "$work" "$here/corpus/$target"
