// The saves in progress: temporary files, removed when an interrupt ends the run, and files
// written in place, whose earlier bytes an interrupt puts back.
//
// Temporary files are created, renamed and removed under the unit lock, and the interrupt
// watcher removes them holding that lock: an interrupt finds each of them either recorded (not
// yet whole, or whole but not yet in place) and removes it, or already renamed into place,
// never halfway. A write in place runs under the unit lock from the read of the earlier bytes
// to the end: the watcher, once it holds the lock, finds the file between two system calls of
// the write, with nothing more to come from the program, and writes the earlier bytes back.
// Every call is an interruptible call (io_lock.h), so that a folder on a network mount that does
// not answer keeps neither the lock nor the run from the interrupt. The record of temporary
// files has a lock of its own besides: a watcher that ends the process without the unit lock
// (its holder waits where no wake reaches) still removes them, while a call may record one.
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

// A file being written in place, with the bytes it held before.
struct Rewrite {
  int fd;
  std::vector<char> earlier;
};

std::vector<Rewrite>& rewrites() {
  // Never destroyed: an interrupt may use it at exit.
  static auto* files = new std::vector<Rewrite>;
  return *files;
}

// Reads the whole file open on `fd` into `bytes`; false (errno set) when a read fails.
bool read_whole(int fd, std::vector<char>& bytes) {
  bytes.clear();
  char chunk[64 * 1024];
  for (;;) {
    const auto at = static_cast<off_t>(bytes.size());
    const long n = detail::interruptible_call(
        [&] { return static_cast<long>(::pread(fd, chunk, sizeof chunk, at)); });
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
}

// Makes the file open on `fd` hold `bytes` and nothing else, on the device: written from the
// start, cut after them and synced, by interruptible calls (the watcher's are plain calls).
// False (errno set) when a call fails.
bool overwrite(int fd, std::span<const char> bytes) {
  using detail::interruptible_call;
  for (std::size_t done = 0; done < bytes.size();) {
    const long n = interruptible_call([&] {
      return static_cast<long>(
          ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done)));
    });
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return interruptible_call([&] {
           return static_cast<long>(::ftruncate(fd, static_cast<off_t>(bytes.size())));
         }) == 0 &&
         interruptible_call([&] { return static_cast<long>(::fdatasync(fd)); }) == 0;
}

}  // namespace

int create_temporary_beside(const std::string& target, mode_t mode, std::string& temporary) {
  const detail::IoLock lock(detail::io_mutex());
  const std::string stem = target + "." + std::to_string(::getpid());
  for (int n = 1;; ++n) {
    // Appended piece by piece: a literal put before a temporary string ("-" + to_string(n)) is
    // an insert at its front, in which GCC 12 sees an overlapping copy that cannot happen.
    temporary = stem;
    if (n > 1) temporary.append("-").append(std::to_string(n));
    temporary.append(".tmp");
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

InPlaceWrite write_in_place(int fd, std::span<const char> bytes) {
  const detail::IoLock lock(detail::io_mutex());
  InPlaceWrite result;
  std::vector<char> earlier;
  if (!read_whole(fd, earlier)) {
    result.error = errno;
    return result;
  }
  rewrites().push_back({fd, std::move(earlier)});
  if (!overwrite(fd, bytes)) {
    result.error = errno;
    if (!overwrite(fd, rewrites().back().earlier)) result.restore_error = errno;
  }
  rewrites().pop_back();
  return result;
}

namespace detail {

void remove_temporary_files() {
  const std::lock_guard<std::mutex> hold(recorded_mutex());
  for (const std::string& file : recorded()) ::unlink(file.c_str());
  recorded().clear();
}

void end_unfinished_saves() {
  remove_temporary_files();
  for (const Rewrite& file : rewrites()) overwrite(file.fd, file.earlier);
  rewrites().clear();
}

}  // namespace detail

}  // namespace textio
