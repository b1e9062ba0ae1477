// The temporary files of saves in progress, removed when an interrupt ends the run.
//
// They are created, renamed and removed under the unit lock, and the interrupt watcher removes
// them holding that lock: an interrupt finds each of them either recorded (not yet whole, or
// whole but not yet in place) and removes it, or already renamed into place, never halfway.
// The create, rename and remove are interruptible calls (io_lock.h), so that a folder on a
// network mount that does not answer keeps neither the lock nor the run from the interrupt.
// The record has a lock of its own besides: a watcher that ends the process without the unit
// lock (its holder waits in such a call) still removes the files, while the call may record one.
#include "textio/temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

#include "textio/io_lock.h"

namespace textio {

namespace {

std::vector<std::string>& recorded() {
  // Never destroyed: an interrupt may use it at exit.
  static auto* files = new std::vector<std::string>;
  return *files;
}

// The lock of recorded(), held for no system call but the watcher's removal.
std::mutex& recorded_mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

void record(const std::string& temporary) {
  const std::lock_guard<std::mutex> hold(recorded_mutex());
  recorded().push_back(temporary);
}

void forget(const std::string& temporary) {
  const std::lock_guard<std::mutex> hold(recorded_mutex());
  std::vector<std::string>& files = recorded();
  files.erase(std::remove(files.begin(), files.end(), temporary), files.end());
}

}  // namespace

int create_temporary_beside(const std::string& target, mode_t mode, std::string& temporary) {
  const detail::IoLock lock(detail::io_mutex());
  const std::string stem = target + "." + std::to_string(::getpid());
  for (int n = 1;; ++n) {
    temporary = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".tmp";
    // Recorded within the call, so that an interrupt that ends the call finds it recorded.
    const int fd = static_cast<int>(detail::interruptible_call([&] {
      const int made = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (made >= 0) record(temporary);
      return static_cast<long>(made);
    }));
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
}

bool rename_temporary(const std::string& temporary, const std::string& target) {
  const detail::IoLock lock(detail::io_mutex());
  if (detail::interruptible_call(
          [&] { return static_cast<long>(::rename(temporary.c_str(), target.c_str())); }) != 0)
    return false;
  forget(temporary);
  return true;
}

bool remove_temporary(const std::string& temporary) {
  const detail::IoLock lock(detail::io_mutex());
  // Forgotten only after the call: an interrupt that ends it leaves the file to the watcher.
  const bool removed = detail::interruptible_call(
                           [&] { return static_cast<long>(::unlink(temporary.c_str())); }) == 0;
  const int error = errno;
  forget(temporary);
  errno = error;
  return removed;
}

namespace detail {

void remove_temporary_files() {
  const std::lock_guard<std::mutex> hold(recorded_mutex());
  for (const std::string& file : recorded()) ::unlink(file.c_str());
  recorded().clear();
}

}  // namespace detail

}  // namespace textio
