// Worker-thread count of a benchmark run (OpenMP and, for the baseline, OpenBLAS).
#pragma once

#ifdef _OPENMP
#include <omp.h>
#endif

#ifdef HAVE_OPENBLAS
extern "C" void openblas_set_num_threads(int n);
#endif

namespace tavik_bench {

inline void set_threads(int n) {
#ifdef _OPENMP
  omp_set_num_threads(n);
#endif
#ifdef HAVE_OPENBLAS
  openblas_set_num_threads(n);
#endif
}

}  // namespace tavik_bench
