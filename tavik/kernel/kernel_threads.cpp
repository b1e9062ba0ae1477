// The team size of the kernel's shared loops.
#include "tavik/kernel/kernel_threads.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <malloc.h>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace tavik {

namespace {

// The state letter of a task from its stat line "pid (name) S ...": R when it is running or
// ready to run; '?' when the line cannot be read.
char task_state(const std::filesystem::path& stat) {
  std::ifstream in(stat);
  std::string line;
  if (!std::getline(in, line)) return '?';
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

// Threads of this program that are running or ready to run (this one among them).
int own_runnable() {
  int count = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end;
       it.increment(ec))
    if (task_state(it->path() / "stat") == 'R') ++count;
  return std::max(count, 1);
}

// Processors that no other program is running on or waiting for: the processors this program
// may use less the tasks of other programs running or ready to run (Linux's /proc/loadavg
// counts them all); all of them when that cannot be read.
int free_processors(int processors) {
  // "0.52 0.58 0.59 3/467 12345": the fourth field counts the runnable tasks.
  std::ifstream in("/proc/loadavg");
  double average[3];
  int runnable = 0;
  if (!(in >> average[0] >> average[1] >> average[2] >> runnable) || runnable < 1)
    return processors;
  return processors - std::max(0, runnable - own_runnable());
}

// False when OMP_DYNAMIC asks for teams of the requested size whatever the load.
bool adjust_to_load() {
  const char* value = std::getenv("OMP_DYNAMIC");
  if (value == nullptr) return true;
  std::string word;
  for (const char* c = value; *c; ++c)
    if (!std::isspace(static_cast<unsigned char>(*c)))
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  return word != "false";
}

#if defined(__linux__) && defined(__GLIBC__)

// Freed work memory stays with the program for the next request. By default the C library
// maps blocks from about 128 KiB on afresh for every request and unmaps them when they are
// freed (and gives the top of the heap back to the system); each request then touches new
// pages one by one, and once threads of this program have run on several processors every
// unmapping interrupts all of them to drop the old pages. htdql's work memory at orders of a
// few hundred cost more that way on 8 threads than its arithmetic. Blocks below 32 MiB now
// come from the heap and up to 64 MiB of free memory stays at its top; larger blocks (the
// big matrices) are still mapped for themselves and given back when freed. Settings of the
// user's own (MALLOC_*_ or GLIBC_TUNABLES in the environment) stand.
[[gnu::constructor]] void keep_work_memory() {
  if (std::getenv("GLIBC_TUNABLES") != nullptr ||
      std::getenv("MALLOC_MMAP_THRESHOLD_") != nullptr ||
      std::getenv("MALLOC_TRIM_THRESHOLD_") != nullptr)
    return;
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}
#endif

}  // namespace

int loop_threads(double work, double threaded_from) {
#ifdef _OPENMP
  if (work < threaded_from || omp_in_parallel()) return 1;
  const int threads = omp_get_max_threads();
  if (threads < 2 || !adjust_to_load()) return threads;
  return std::clamp(free_processors(omp_get_num_procs()), 1, threads);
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
