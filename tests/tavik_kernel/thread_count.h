// Runs a computation under a given number of OpenMP threads (tests of thread independence).
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace tavik_test {

// Sets the number of worker threads for the calls that follow, whatever the load of the
// machine (OMP_DYNAMIC=false: the kernel's teams do not shrink to the free processors);
// restores both on destruction.
class ThreadCount {
 public:
  explicit ThreadCount(int n) {
    if (const char* d = getenv("OMP_DYNAMIC")) saved_dynamic_ = d;
    setenv("OMP_DYNAMIC", "false", 1);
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
    if (saved_dynamic_)
      setenv("OMP_DYNAMIC", saved_dynamic_->c_str(), 1);
    else
      unsetenv("OMP_DYNAMIC");
  }
  ThreadCount(const ThreadCount&) = delete;
  ThreadCount& operator=(const ThreadCount&) = delete;

 private:
  int saved_ = 1;
  std::optional<std::string> saved_dynamic_;
};

inline constexpr int kThreadCounts[] = {1, 2, 8};

}  // namespace tavik_test
