// The team size of the kernel's shared loops.
#include "tavik/kernel/kernel_threads.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace tavik {

int loop_threads(double work, double threaded_from) {
#ifdef _OPENMP
  if (work < threaded_from || omp_in_parallel()) return 1;
  return omp_get_max_threads();
#else
  (void)work;
  (void)threaded_from;
  return 1;
#endif
}

int thread_count() {
#ifdef _OPENMP
  return omp_get_num_threads();
#else
  return 1;
#endif
}

int thread_number() {
#ifdef _OPENMP
  return omp_get_thread_num();
#else
  return 0;
#endif
}

}  // namespace tavik
