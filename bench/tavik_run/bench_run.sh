#!/usr/bin/env bash
# Whole-run benchmark of tavik: synthetic networks of the sizes users run, each run on one
# thread and on N threads in the same session; checks that both give the same console
# transcript, listing and result files, and prints times, CPU, peak memory, the ratios and
# the machine's load average.
#
# usage: bench/tavik_run/bench_run.sh [options] [scenario ...]
#   --tavik PATH      the tavik to measure (default: build-bench/bin/tavik)
#   --baseline PATH   another tavik (an older build) also run on one thread: the ratio of the
#                     single-thread times and a check that it gives the same files
#   --threads N       the thread count compared with one (default: the number of processors)
#   --work DIR        where the data and the runs go (default: a new folder under TMPDIR)
#   --keep            keep the work folder
#   --bind            also run on N threads under thread binding (OMP_PROC_BIND=true, then
#                     OMP_PLACES=cores): their times against the unbound N-thread run, and a
#                     check that they give the same files
#   scenarios         1000x1000 1000x3301 3301x3301 3301osr (default: all four)
#
# Build first (Release, bounded -j):
#   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSUITE_BENCH=ON -DSUITE_TESTS=OFF
#   cmake --build build-bench -j4 --target tavik
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
tavik="$root/build-bench/bin/tavik"
baseline=""
threads="$(nproc)"
work=""
keep=0
bind=0
scenarios=()
while (($#)); do
  case "$1" in
    --tavik) tavik="$2"; shift 2 ;;
    --baseline) baseline="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    --bind) bind=1; shift ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) scenarios+=("$1"); shift ;;
  esac
done
((${#scenarios[@]})) || scenarios=(1000x1000 1000x3301 3301x3301 3301osr)
[[ -x "$tavik" ]] || { echo "no tavik at $tavik (build it first, see --help)" >&2; exit 2; }
[[ -z "$baseline" || -x "$baseline" ]] || { echo "no baseline at $baseline" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (GNU time)" >&2; exit 2; }
tavik="$(realpath "$tavik")"
[[ -z "$baseline" ]] || baseline="$(realpath "$baseline")"
if [[ -z "$work" ]]; then
  work="$(mktemp -d "${TMPDIR:-/tmp}/tavik_bench_XXXXXX")"
  ((keep)) || trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"

# scenario -> "predictors predictor_years predictands predictand_years answers"
declare -A sizes=(
  [1000x1000]="1000 600 1000 150 answers_pbp.txt"
  [1000x3301]="1000 600 3301 200 answers_pbp.txt"
  [3301x3301]="3301 600 3301 200 answers_pbp.txt"
  [3301osr]="3301 600 3301 200 answers_osr.txt"
)
declare -A names=(
  [1000x1000]="1000 predictors x 600 years, 1000 predictands x 150 years"
  [1000x3301]="1000 x 600, 3301 x 200"
  [3301x3301]="3301 x 600, 3301 x 200"
  [3301osr]="same, orthogonal spatial regression"
)

load() { cut -d' ' -f1-3 /proc/loadavg; }

# run_one BIN THREADS DIR ANSWERS [NAME=VALUE ...]: one run in DIR (with those environment
# settings); leaves "wall user sys maxrss_kb" in DIR/time
run_one() {
  local bin="$1" t="$2" dir="$3" answers="$4"
  shift 4
  rm -rf "$dir" && mkdir -p "$dir"
  ln -s "$data/pred.txt" "$dir/pred.txt"
  ln -s "$data/dep.txt" "$dir/dep.txt"
  local before after
  before="$(load)"
  (cd "$dir" && env OMP_NUM_THREADS="$t" "$@" /usr/bin/time -o time -f "%e %U %S %M" \
     "$bin" < "$data/$answers" > console.txt 2>&1) || {
    echo "run failed in $dir (exit $?); last lines:" >&2; tail -5 "$dir/console.txt" >&2; exit 1; }
  after="$(load)"
  echo "$before | $after" > "$dir/load"
}

# same A B: the console transcripts and every tavikOSX file of two runs are equal
same() {
  local a="$1" b="$2" f
  cmp -s "$a/console.txt" "$b/console.txt" || { echo "console differs"; return 1; }
  for f in "$a"/tavikOSX_*; do
    cmp -s "$f" "$b/$(basename "$f")" || { echo "$(basename "$f") differs"; return 1; }
  done
  [[ $(ls "$a" | grep -c "^tavikOSX_") == $(ls "$b" | grep -c "^tavikOSX_") ]] || { echo "file sets differ"; return 1; }
}

field() { cut -d' ' -f"$2" "$1/time"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
cpu() { awk -v u="$(field "$1" 2)" -v s="$(field "$1" 3)" 'BEGIN { printf "%.1f", u + s }'; }

echo "tavik: $tavik"
[[ -n "$baseline" ]] && echo "baseline: $baseline"
echo "processors: $(nproc), threads compared: 1 and $threads, load average at start: $(load)"
echo
printf '| run | 1 thread | %s threads | ratio | CPU on 1 | CPU on %s | peak memory 1 / %s | same files | load (1, %s) |' \
  "$threads" "$threads" "$threads" "$threads"
[[ -n "$baseline" ]] && printf ' baseline 1 thread | its CPU | new/baseline (time, CPU) | its peak |'
((bind)) && printf ' OMP_PROC_BIND=true | bound/unbound | OMP_PLACES=cores | bound/unbound | bound files |'
echo
printf '|---|---|---|---|---|---|---|---|---|'
[[ -n "$baseline" ]] && printf -- '---|---|---|---|'
((bind)) && printf -- '---|---|---|---|---|'
echo

for s in "${scenarios[@]}"; do
  [[ -n "${sizes[$s]:-}" ]] || { echo "unknown scenario $s" >&2; exit 2; }
  read -r nx nyx ny nyy answers <<< "${sizes[$s]}"
  data="$work/data_${nx}_${nyx}_${ny}_${nyy}"
  if [[ ! -f "$data/pred.txt" ]]; then
    mkdir -p "$data"
    (cd "$data" && python3 "$here/make_run_data.py" "$nx" "$nyx" "$ny" "$nyy")
  fi
  one="$work/$s/t1"
  many="$work/$s/t$threads"
  run_one "$tavik" 1 "$one" "$answers"
  run_one "$tavik" "$threads" "$many" "$answers"
  identical="yes"
  why="$(same "$one" "$many")" || identical="NO ($why)"
  line="| ${names[$s]} | $(field "$one" 1) s | $(field "$many" 1) s | $(ratio "$(field "$one" 1)" "$(field "$many" 1)") | $(cpu "$one") s | $(cpu "$many") s | $(mb "$(field "$one" 4)") / $(mb "$(field "$many" 4)") MB | $identical | $(cut -d' ' -f1 "$one/load") / $(cut -d' ' -f1 "$many/load") |"
  if [[ -n "$baseline" ]]; then
    old="$work/$s/baseline"
    run_one "$baseline" 1 "$old" "$answers"
    why="$(same "$old" "$one")" || line="$line baseline files: $why"
    line="$line $(field "$old" 1) s | $(cpu "$old") s | $(ratio "$(field "$one" 1)" "$(field "$old" 1)"), $(ratio "$(cpu "$one")" "$(cpu "$old")") | $(mb "$(field "$old" 4)") MB |"
  fi
  if ((bind)); then
    bound_same="yes"
    for setting in OMP_PROC_BIND=true OMP_PLACES=cores; do
      bound="$work/$s/t${threads}_${setting%%=*}"
      run_one "$tavik" "$threads" "$bound" "$answers" "$setting"
      why="$(same "$many" "$bound")" || bound_same="NO ($setting: $why)"
      line="$line $(field "$bound" 1) s | $(ratio "$(field "$bound" 1)" "$(field "$many" 1)") |"
    done
    line="$line $bound_same |"
  fi
  echo "$line"
done
echo
echo "load average at end: $(load)"
