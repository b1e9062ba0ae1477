// Runs a computation under a given number of OpenMP threads (tests of thread independence).
#pragma once

#ifdef _OPENMP
#include <omp.h>
#endif

namespace tavik_test {

// Sets the number of worker threads for the calls that follow; restores it on destruction.
class ThreadCount {
 public:
  explicit ThreadCount(int n) {
#ifdef _OPENMP
    saved_ = omp_get_max_threads();
    omp_set_num_threads(n);
#else
    (void)n;
#endif
  }
  ~ThreadCount() {
#ifdef _OPENMP
    omp_set_num_threads(saved_);
#endif
  }
  ThreadCount(const ThreadCount&) = delete;
  ThreadCount& operator=(const ThreadCount&) = delete;

 private:
  int saved_ = 1;
};

inline constexpr int kThreadCounts[] = {1, 2, 8};

}  // namespace tavik_test
