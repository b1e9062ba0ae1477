// Preloaded into a program by a test (LD_PRELOAD): holds the first write to a file whose path
// holds HELD_WRITE halfway, so that the test can send a signal to a program in the middle of
// writing that file. It writes the first half of the bytes, says so on standard error
// ("[held in write]"), waits ten seconds at most and returns the count of the half written.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Write = ssize_t (*)(int, const void*, size_t);

Write real_write() {
  static const auto real = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
  return real;
}

// The file open on `fd` has a path that holds `part`.
bool path_holds(int fd, const char* part) {
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  return std::strstr(path, part) != nullptr;
}

std::atomic<bool> held{false};

}  // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t count) {
  const char* part = std::getenv("HELD_WRITE");
  if (part == nullptr || count < 2 || held.load() || !path_holds(fd, part) || held.exchange(true)) {
    return real_write()(fd, buf, count);
  }
  const ssize_t n = real_write()(fd, buf, count / 2);
  static const char cue[] = "[held in write]\n";
  (void)!real_write()(STDERR_FILENO, cue, sizeof cue - 1);
  for (int i = 0; i < 100; ++i) ::usleep(100000);
  return n;
}
