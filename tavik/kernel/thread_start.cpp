// The start-up of tavik's worker threads: the wait policy, and the binding kept from a start.
#include "tavik/kernel/thread_start.h"

#include <sched.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace tavik {

namespace {

// The file of the running program under its own name, so that the new image is listed as
// tavik (ps, top, pgrep), not as "exe"; /proc/self/exe when the name cannot be found or the
// file has been replaced since the start.
std::string own_program_file() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "/proc/self/exe";
  std::string path(buf, static_cast<std::size_t>(n));
  if (path.ends_with(" (deleted)") || ::access(path.c_str(), X_OK) != 0) return "/proc/self/exe";
  return path;
}

// Gives this thread back every processor of the OpenMP places (the processors the program was
// started with, as far as the places use them), undoing the runtime's binding of the first
// thread to the first place.
void unbind_from_first_place() {
#ifdef _OPENMP
  const int places = omp_get_num_places();
  if (places < 2) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int p = 0; p < places; ++p) {
    std::vector<int> ids(static_cast<std::size_t>(omp_get_place_num_procs(p)));
    omp_get_place_proc_ids(p, ids.data());
    for (int id : ids)
      if (id >= 0 && id < CPU_SETSIZE) CPU_SET(id, &set);
  }
  if (CPU_COUNT(&set) > 0) sched_setaffinity(0, sizeof set, &set);
#endif
}

}  // namespace

void start_with_sleeping_threads(char** argv) {
#if defined(_OPENMP) && defined(__linux__)
  if (argv == nullptr || argv[0] == nullptr) return;
  if (std::getenv("OMP_WAIT_POLICY") != nullptr || std::getenv("GOMP_SPINCOUNT") != nullptr)
    return;
  const char* preload = std::getenv("LD_PRELOAD");
  if (preload != nullptr && std::strstr(preload, "vgpreload") != nullptr) return;
  if (setenv("OMP_WAIT_POLICY", "PASSIVE", 0) != 0) return;
  unbind_from_first_place();
  execv(own_program_file().c_str(), argv);
  // Still here: run on with the policy the runtime has; children get the passive one.
#else
  (void)argv;
#endif
}

}  // namespace tavik
