// Items computed side by side as OpenMP tasks, committed in order on the computation thread.
#include "tavik/kernel/ordered_work.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace tavik {

namespace {

// Items that may be computed ahead of the last commit, per thread: enough that a thread held
// up by a long item (or by a busy machine) does not leave the others without work.
constexpr int kWindowPerThread = 8;
constexpr int kMinWindow = 16;

}  // namespace

int ordered_work_threads(int n_items) {
#ifdef _OPENMP
  if (n_items < 2 || omp_in_parallel()) return 1;
  return std::max(1, std::min(omp_get_max_threads(), n_items));
#else
  (void)n_items;
  return 1;
#endif
}

void ordered_work(int n, int threads, const std::function<void(int item, int thread)>& compute,
                  const std::function<void(int item, textio::Capture& output)>& commit) {
#ifndef _OPENMP
  threads = 1;
#endif
  if (threads <= 1) {
    textio::Capture output;
    for (int i = 0; i < n; ++i) {
      output.record([&] { compute(i, 0); });
      commit(i, output);
      output.reset();
    }
    return;
  }
#ifdef _OPENMP
  const int window = std::min(n, std::max(kMinWindow, kWindowPerThread * threads));
  // Made here, on the computation thread (each notes the units connected now).
  std::vector<textio::Capture> outputs(static_cast<std::size_t>(window));
  // One dependence tag per item: a task writes its item's tag, the commit waits for it.
  std::vector<char> tags(static_cast<std::size_t>(n));
  [[maybe_unused]] char* const tag = tags.data();  // named in depend clauses only
  std::atomic<bool> abandon{false};
  std::exception_ptr failure;
#pragma omp parallel num_threads(threads)
#pragma omp master
  {
    int created = 0;
    for (int next = 0; next < n && !failure; ++next) {
      for (; created < n && created < next + window; ++created) {
        const int i = created;
        textio::Capture* out = &outputs[i % window];
#pragma omp task depend(out : tag[i]) firstprivate(i, out) shared(abandon, compute)
        {
          if (!abandon.load(std::memory_order_relaxed))
            out->record([&] { compute(i, omp_get_thread_num()); });
        }
      }
      // Waits for item `next` only; meanwhile this thread may compute other items.
#pragma omp taskwait depend(in : tag[next])
      textio::Capture& out = outputs[next % window];
      try {
        commit(next, out);
      } catch (...) {
        failure = std::current_exception();
        abandon.store(true, std::memory_order_relaxed);
      }
      out.reset();
    }
#pragma omp taskwait
  }
  if (failure) std::rethrow_exception(failure);
#endif
}

}  // namespace tavik
