// Worker-thread count of a benchmark run (OpenMP and, for the baseline, OpenBLAS), and the
// load of the machine, reported with every timing.
#pragma once

#include <stdlib.h>

#include <fstream>
#include <vector>

#include <benchmark/benchmark.h>

#include "tavik/kernel/thread_start.h"

#ifdef _OPENMP
#include <omp.h>
#endif

#ifdef HAVE_OPENBLAS
extern "C" void openblas_set_num_threads(int n);
#endif

namespace tavik_bench {

// The processors of the machine: the N of "1 vs N threads".
inline int processors() {
#ifdef _OPENMP
  return omp_get_num_procs();
#else
  return 1;
#endif
}

// Thread counts of a benchmark: 1 and N.
inline std::vector<int> thread_counts() {
  const int n = processors();
  return n > 1 ? std::vector<int>{1, n} : std::vector<int>{1};
}

// OpenMP threads for the kernel. OpenBLAS keeps one thread: its idle workers would otherwise
// spin beside the kernel's threads.
inline void set_threads(int n) {
#ifdef _OPENMP
  omp_set_num_threads(n);
#endif
#ifdef HAVE_OPENBLAS
  openblas_set_num_threads(1);
#endif
}

// Threads for the baseline: OpenBLAS's own; OpenMP keeps one.
inline void set_baseline_threads([[maybe_unused]] int n) {
#ifdef _OPENMP
  omp_set_num_threads(1);
#endif
#ifdef HAVE_OPENBLAS
  openblas_set_num_threads(n);
#endif
}

// The counters every timing carries: the threads asked for and the load of the machine when
// the benchmark ended (1-minute load average, and the tasks running or ready to run then).
// The kernel's teams shrink to the processors no other program is using unless OMP_DYNAMIC
// is false.
inline void report(benchmark::State& state, int threads) {
  state.counters["threads"] = threads;
  std::ifstream in("/proc/loadavg");
  double load1 = 0, load5 = 0, load15 = 0;
  int runnable = 0;
  if (in >> load1 >> load5 >> load15 >> runnable) {
    state.counters["load1"] = load1;
    state.counters["runnable"] = runnable;
  }
}

}  // namespace tavik_bench

// The main of a kernel benchmark: the threads start as tavik's do (idle threads sleep; the
// program may be started again for it), so that timings beside busy programs are tavik's.
#define TAVIK_BENCHMARK_MAIN()                                        \
  int main(int argc, char** argv) {                                   \
    tavik::start_with_sleeping_threads(argv);                         \
    benchmark::Initialize(&argc, argv);                               \
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    benchmark::RunSpecifiedBenchmarks();                              \
    benchmark::Shutdown();                                            \
    return 0;                                                         \
  }
