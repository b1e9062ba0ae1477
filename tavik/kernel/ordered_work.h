// Independent items of work (the predictands of screen, the models of a verification pass)
// computed side by side on worker threads, their console, listing and file output performed
// in item order by the computation thread, so that a run reads the same on any thread count.
#pragma once

#include <functional>

#include "textio/capture.h"

namespace tavik {

// The threads that ordered_work would use for n items: 1 without OpenMP, with one thread
// allowed, with fewer than two items, or inside a parallel region already (work started there
// stays on its thread: no nested teams).
int ordered_work_threads(int n_items);

// Computes items 0..n-1 on `threads` threads and commits them in increasing order on the
// calling thread. compute(i, t) runs on one thread, t = 0..threads-1 naming it (for a
// workspace of its own), with the thread's unit output captured; commit(i, capture) runs on
// the calling thread once item i and every item before it are committed, and performs
// (capture.replay()) or drops its output. Items are computed at most a bounded window ahead
// of the last commit, so the output kept waiting stays small. With threads 1 every item is
// computed and committed in turn on the calling thread.
//
// An exception of compute(i) is kept in item i's capture (its replay rethrows it); an
// exception of commit ends the work: no further item starts, those started finish, and the
// exception is rethrown.
void ordered_work(int n, int threads, const std::function<void(int item, int thread)>& compute,
                  const std::function<void(int item, textio::Capture& output)>& commit);

}  // namespace tavik
