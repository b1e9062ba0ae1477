// One tavik run at a time in a folder: an exclusive flock on the folder's lock file.
#include "tavik/driver/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "textio/io.h"

namespace tavik {

namespace {

// The descriptor that holds the lock; open (and the lock held) until the process ends.
int lock_fd = -1;

std::string working_folder() {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  return ec ? std::string(".") : here.string();
}

// A lock file that cannot be opened or locked for a reason other than another run.
[[noreturn]] void lock_file_error(const char* statement, int why) {
  throw textio::FatalIoError(" *** Fatal I/O error in " + std::string(statement) +
                             " the lock file '" + kFolderLockFile + "' in " + working_folder() +
                             ": " + std::strerror(why));
}

// The descriptor to lock: the lock file, created when missing. In a folder where no file can
// be created (tavik's files there may still be writable), the lock file as it is, or else the
// folder itself: runs there all fall back the same way, so they still keep each other out.
int open_lock() {
  int fd = ::open(kFolderLockFile, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd >= 0 || (errno != EACCES && errno != EROFS && errno != EPERM)) return fd;
  fd = ::open(kFolderLockFile, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) return fd;
  return ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

void hold_run_folder() {
  if (lock_fd >= 0) return;
  const int fd = open_lock();
  if (fd < 0) {
    lock_file_error("OPEN of", errno);
  }
  // flock works across the machines of a network file system too (Linux maps it to the
  // server's byte-range locks).
  int rc;
  while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc == 0) {
    lock_fd = fd;
    return;
  }
  const int why = errno;
  ::close(fd);
  if (why == EWOULDBLOCK) {
    throw textio::FatalIoError(" *** Another tavik run is using this folder (" + working_folder() +
                               "): this run stops before it writes anything; start it in "
                               "another folder, or when the other run has ended ***");
  }
  // A file system without locks (a network mount without its lock service): the run goes on
  // as it would have without the lock, and says so.
  if (why == ENOLCK || why == EOPNOTSUPP) {
    textio::write(textio::kConsole,
                  "(/1x,'*** The folder ',a,' cannot be locked (',a,'): nothing keeps a ',"
                  "'second tavik run out of it while this one runs ***')",
                  working_folder(), std::string(std::strerror(why)));
    return;
  }
  lock_file_error("locking", why);
}

}  // namespace tavik
