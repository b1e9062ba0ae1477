#!/usr/bin/env bash
# Benchmark of untabber on rows that hold an infinity: each such row is read again in 8 bytes
# (to tell a number beyond 4-byte reals from an infinity written as such), and that second read
# must cost the row alone, not the lines before it. Times a table of such rows against the
# same table with finite values, and checks that both give the output a baseline gives.
#
# usage: bench/untabber/bench_infinities.sh [options]
#   --untabber PATH   the untabber to measure (default: build/bin/untabber)
#   --baseline PATH   another untabber (an older build) run on the same tables: its times, and
#                     a check that it writes the same files and console lines
#   --rows N          rows of the table (default 20000)
#   --work DIR        where the tables and the runs go (default: a new folder under TMPDIR)
#   --keep            keep the work folder
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
untabber="$root/build/bin/untabber"
baseline=""
rows=20000
work=""
keep=0
while (($#)); do
  case "$1" in
    --untabber) untabber="$2"; shift 2 ;;
    --baseline) baseline="$2"; shift 2 ;;
    --rows) rows="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ -x "$untabber" ]] || { echo "no untabber at $untabber (build it first)" >&2; exit 2; }
[[ -z "$baseline" || -x "$baseline" ]] || { echo "no baseline at $baseline" >&2; exit 2; }
if [[ -z "$work" ]]; then
  work="$(mktemp -d "${TMPDIR:-/tmp}/untabber_bench_XXXXXX")"
  ((keep)) || trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"

# Tables of a title line and `rows` TAB-separated rows of a year and four values; in the
# infinite table the third value of every row is an infinity written as such.
awk -v n="$rows" 'BEGIN {
  print "year\ta\tb\tc\td" > "finite.txt"; print "year\ta\tb\tc\td" > "infinite.txt"
  for (i = 0; i < n; ++i) {
    y = 1000 + i
    printf "%d\t%.3f\t%.3f\t%.3f\t%.3f\n", y, i % 7 + 0.5, i % 5 + 0.25, 1.5, i % 3 + 0.125 > "finite.txt"
    printf "%d\t%.3f\t%.3f\tinf\t%.3f\n", y, i % 7 + 0.5, i % 5 + 0.25, i % 3 + 0.125 > "infinite.txt"
  }
}' </dev/null
mv finite.txt infinite.txt "$work/"

# run LABEL PROGRAM TABLE: runs a copy of PROGRAM in its own folder (untabber works in the
# folder of the program), prints the wall time and keeps the transcript and the output.
run() {
  local label="$1" program="$2" table="$3" dir="$work/$1-$3"
  mkdir -p "$dir"
  cp "$program" "$dir/untabber"
  cp "$work/$table.txt" "$dir/table.txt"
  local start end
  start=$(date +%s.%N)
  printf 'table.txt\nout.txt\nm\ny\n1\n5\n(i5,4f10.3)\ny\n\n' |
    (cd "$dir" && ./untabber >transcript.txt 2>&1) || true
  end=$(date +%s.%N)
  printf '%-9s %-9s %8.3f s   %s\n' "$label" "$table" "$(echo "$end - $start" | bc)" \
    "$(grep -m1 -o 'has been detabbed' "$dir/transcript.txt" || echo 'not detabbed')"
}

for table in finite infinite; do
  run measured "$untabber" "$table"
  [[ -z "$baseline" ]] || run baseline "$baseline" "$table"
done
if [[ -n "$baseline" ]]; then
  for table in finite infinite; do
    cmp -s "$work/measured-$table/out.txt" "$work/baseline-$table/out.txt" &&
      cmp -s "$work/measured-$table/transcript.txt" "$work/baseline-$table/transcript.txt" ||
      { echo "the $table table gives other files or console lines than the baseline" >&2; exit 1; }
  done
  echo "same files and console lines as the baseline"
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
