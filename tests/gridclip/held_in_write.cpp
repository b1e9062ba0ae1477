// Preloaded into a program by a test (LD_PRELOAD): holds the first write (write or pwrite) to a
// file whose path holds HELD_WRITE halfway, so that the test can send a signal to a program in
// the middle of writing that file. It writes the first half of the bytes, says so on standard
// error ("[held in write]"), waits ten seconds at most, or until a signal handled by the program
// interrupts the wait (as it would a write that waits in the system), and returns the count of
// the half written.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Write = ssize_t (*)(int, const void*, size_t);
using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);

Write real_write() {
  static const auto real = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
  return real;
}

// pwrite, or pwrite64 (where a program is built with 64-bit file offsets).
Pwrite real_pwrite(const char* name) { return reinterpret_cast<Pwrite>(::dlsym(RTLD_NEXT, name)); }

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

// This write of `count` bytes to `fd` is the one to hold.
bool to_hold(int fd, size_t count) {
  const char* part = std::getenv("HELD_WRITE");
  return part != nullptr && count >= 2 && !held.load() && path_holds(fd, part) &&
         !held.exchange(true);
}

// Says that the write is held, and waits.
void hold() {
  static const char cue[] = "[held in write]\n";
  (void)!real_write()(STDERR_FILENO, cue, sizeof cue - 1);
  for (int i = 0; i < 100; ++i) {
    if (::usleep(100000) != 0 && errno == EINTR) break;
  }
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t count) {
  if (!to_hold(fd, count)) return real_write()(fd, buf, count);
  const ssize_t n = real_write()(fd, buf, count / 2);
  hold();
  return n;
}

namespace {

ssize_t held_pwrite(Pwrite real, int fd, const void* buf, size_t count, off_t offset) {
  if (!to_hold(fd, count)) return real(fd, buf, count, offset);
  const ssize_t n = real(fd, buf, count / 2, offset);
  hold();
  return n;
}

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
  static const Pwrite real = real_pwrite("pwrite");
  return held_pwrite(real, fd, buf, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) {
  static const Pwrite real = real_pwrite("pwrite64");
  return held_pwrite(real, fd, buf, count, offset);
}
