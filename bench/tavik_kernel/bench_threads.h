// Worker-thread count of a benchmark run (OpenMP and, for the baseline, OpenBLAS).
#pragma once

#ifdef _OPENMP
#include <omp.h>
#endif

#ifdef HAVE_OPENBLAS
extern "C" void openblas_set_num_threads(int n);
#endif

namespace tavik_bench {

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

}  // namespace tavik_bench
