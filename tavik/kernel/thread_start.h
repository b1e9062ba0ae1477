// The start-up of tavik's worker threads, done by the program (and the kernel benchmarks) in
// their main, before anything else runs.
#pragma once

namespace tavik {

// Idle worker threads sleep. The OpenMP runtime reads its wait policy from the environment
// when the program is loaded, and by default lets the threads of a team spin for milliseconds
// after every parallel region: on a busy machine those spinning threads take the processors
// that the working ones wait for. So, when neither OMP_WAIT_POLICY nor GOMP_SPINCOUNT is set
// (a user's own choice stands), the program starts itself again under its own name with
// OMP_WAIT_POLICY=PASSIVE. Under thread binding (OMP_PROC_BIND, OMP_PLACES) the runtime has
// already bound this thread to the first place, and that binding would pass to the new image
// and hold every thread there: the thread gets back every processor of the places first.
// Not under valgrind, which would run the new image without its tool. Returns only when the
// program is not started again (nothing to do, or the start failed: the run goes on with the
// runtime's own policy).
void start_with_sleeping_threads(char** argv);

}  // namespace tavik
