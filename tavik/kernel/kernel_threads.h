// The team size of the kernel's shared loops.
#pragma once

namespace tavik {

// Threads a shared loop of `work` units may use: 1 when the work is below `threaded_from`
// (below it waking the workers costs more than they save) or when the caller already runs
// inside a parallel region (its team has the processors); otherwise the OpenMP maximum, but
// no more than the processors that no other program is running on or waiting for at this
// moment: a thread that waits for a processor holds up the others wherever they meet, so on
// a busy machine a smaller team is faster. OMP_DYNAMIC=false in the environment asks for the
// OpenMP maximum whatever the load. Results never depend on the team size.
int loop_threads(double work, double threaded_from);

// The `threaded_from` of a simple loop: values read or written once, or multiply-adds, from
// which a team pays for itself (a few milliseconds of work).
inline constexpr double kSimpleLoopThreadedFrom = 1.0e6;

// Inside a parallel region: the size of the team and this thread's number in it (1 and 0
// outside one).
int thread_count();
int thread_number();

}  // namespace tavik
