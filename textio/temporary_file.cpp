// The temporary files of saves in progress, removed when an interrupt ends the run.
//
// They are created, renamed and removed under the unit lock, and the interrupt watcher removes
// them holding that lock: an interrupt finds each of them either recorded (not yet whole, or
// whole but not yet in place) and removes it, or already renamed into place, never halfway.
#include "textio/temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "textio/io_lock.h"

namespace textio {

namespace {

std::vector<std::string>& recorded() {
  // Never destroyed: an interrupt may use it at exit.
  static auto* files = new std::vector<std::string>;
  return *files;
}

void forget(const std::string& temporary) {
  std::vector<std::string>& files = recorded();
  files.erase(std::remove(files.begin(), files.end(), temporary), files.end());
}

}  // namespace

int create_temporary_beside(const std::string& target, mode_t mode, std::string& temporary) {
  const detail::IoLock lock(detail::io_mutex());
  const std::string stem = target + "." + std::to_string(::getpid());
  for (int n = 1;; ++n) {
    temporary = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      recorded().push_back(temporary);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
}

bool rename_temporary(const std::string& temporary, const std::string& target) {
  const detail::IoLock lock(detail::io_mutex());
  if (::rename(temporary.c_str(), target.c_str()) != 0) return false;
  forget(temporary);
  return true;
}

bool remove_temporary(const std::string& temporary) {
  const detail::IoLock lock(detail::io_mutex());
  forget(temporary);
  return ::unlink(temporary.c_str()) == 0;
}

namespace detail {

void remove_temporary_files() {
  for (const std::string& file : recorded()) ::unlink(file.c_str());
  recorded().clear();
}

}  // namespace detail

}  // namespace textio
