// The team size of the kernel's shared loops.
#pragma once

namespace tavik {

// Threads a shared loop of `work` units may use: 1 when the work is below `threaded_from`
// (below it waking the workers costs more than they save, also on a busy machine) or when the
// caller already runs inside a parallel region (its team has the processors); otherwise the
// OpenMP maximum. Results never depend on it.
int loop_threads(double work, double threaded_from);

// Inside a parallel region: the size of the team and this thread's number in it (1 and 0
// outside one).
int thread_count();
int thread_number();

}  // namespace tavik
