// Items computed side by side on a team of threads, committed in order on the computation thread.
#include "tavik/kernel/ordered_work.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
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

#ifdef _OPENMP
// Who computes which item, and how far the commits have come. The team's threads take the
// items in increasing order, each as soon as the window after the last commit has room for it,
// and the computation thread commits them in that order. Waits sleep on condition variables:
// a thread with nothing to do uses no processor.
class ItemBoard {
 public:
  ItemBoard(int n, int window) : n_(n), window_(window), done_(static_cast<std::size_t>(n)) {}

  // A worker thread: computes items until none is left or the work ends.
  template <class Compute>
  void work(const Compute& compute) {
    std::unique_lock lock(mutex_);
    for (;;) {
      room_.wait(lock, [&] { return over_ || next_free_ >= n_ || has_room(); });
      if (over_ || next_free_ >= n_) return;
      compute_locked(lock, compute);
    }
  }

  // The computation thread: waits until item `item` is computed, meanwhile computing the next
  // free item itself whenever there is one.
  template <class Compute>
  void wait_for(int item, const Compute& compute) {
    std::unique_lock lock(mutex_);
    while (done_[static_cast<std::size_t>(item)] == 0) {
      if (next_free_ < n_ && has_room())
        compute_locked(lock, compute);
      else
        computed_.wait(lock);
    }
  }

  // The computation thread, once item `item` is committed and its output slot emptied: the
  // window moves on by one item.
  void committed(int item) {
    {
      const std::lock_guard lock(mutex_);
      committed_ = item + 1;
    }
    room_.notify_one();
  }

  // No further item starts (every item is committed, or a commit failed); items being
  // computed finish.
  void end() {
    {
      const std::lock_guard lock(mutex_);
      over_ = true;
    }
    room_.notify_all();
  }

 private:
  bool has_room() const { return next_free_ < committed_ + window_; }

  // Takes the next free item and computes it without the lock held.
  template <class Compute>
  void compute_locked(std::unique_lock<std::mutex>& lock, const Compute& compute) {
    const int item = next_free_++;
    lock.unlock();
    compute(item);
    lock.lock();
    done_[static_cast<std::size_t>(item)] = 1;
    // Only the item the computation thread waits for can end its wait.
    if (item == committed_) computed_.notify_one();
  }

  const int n_;
  const int window_;
  std::mutex mutex_;
  std::condition_variable room_;      // workers: the window has moved, or the work ended
  std::condition_variable computed_;  // the computation thread: an item is computed
  std::vector<char> done_;            // per item: computed
  int next_free_ = 0;                 // the first item no thread has taken
  int committed_ = 0;                 // items committed, so the next one to commit
  bool over_ = false;
};
#endif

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
  // Made here, on the computation thread (each notes the units connected now); item i's output
  // goes to slot i % window, emptied by the commit of item i - window before item i is taken.
  std::vector<textio::Capture> outputs(static_cast<std::size_t>(window));
  ItemBoard board(n, window);
  std::exception_ptr failure;
#pragma omp parallel num_threads(threads)
  {
    const int thread = omp_get_thread_num();
    // compute() cannot throw out of here: the capture keeps its exception for the commit.
    const auto compute_item = [&](int i) {
      outputs[static_cast<std::size_t>(i % window)].record([&] { compute(i, thread); });
    };
    if (thread != 0) {
      board.work(compute_item);
    } else {
      for (int next = 0; next < n; ++next) {
        board.wait_for(next, compute_item);
        textio::Capture& out = outputs[static_cast<std::size_t>(next % window)];
        try {
          commit(next, out);
        } catch (...) {
          failure = std::current_exception();
        }
        out.reset();
        if (failure) break;
        board.committed(next);
      }
      board.end();
    }
  }
  if (failure) std::rethrow_exception(failure);
#endif
}

}  // namespace tavik
