// One tavik run at a time in a folder: exclusive flocks on the folder itself, its lock file and
// its listing.
#include "tavik/driver/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "tavik/driver/start_run.h"
#include "textio/io.h"

namespace tavik {

// Which objects are locked, and why.
//
// Every run in a folder must lock the same object, whatever its user may do there, and no
// deletion in the folder may release it. A lock file alone fails both: a user who cannot
// create or open it locks something else, and a run started after the file was deleted
// creates a new file and locks that. So the object every run locks first is the folder
// itself: any user who works in the folder can open it for reading, flock takes any
// descriptor on a local file system, and deleting files in the folder leaves the folder as it is.
//
// The lock file is locked as well whenever it exists (and it is created where the run may
// write the folder): on a descriptor open for writing, or, where this user may not write it,
// on one open for reading, which flock takes on a local file system. So a user who may write
// and search the folder but not read it (mode 0733), and cannot lock the folder, still meets
// the other runs at the lock file. On a network mount the lock file is what reaches runs on
// other machines: flock is carried to the server there as a whole-file byte-range lock, which
// the protocols give to regular files only and, for an exclusive lock, only on a descriptor
// open for writing. A folder lock on such a mount holds on this machine only, or fails (EBADF,
// ENOLCK or EOPNOTSUPP, the same for every run on that mount); where it fails, the lock file
// opened for writing is the one object every run there locks, so the runs still agree. A run
// whose lock of the file is refused there (a descriptor open for reading only), or a file
// system without locks at all, leaves nothing to lock: the run says so and goes on without a
// lock, as it would have without this guard.
//
// A run that holds the lock file holds the listing too. Where the folder cannot be locked by
// every user (mode 0733), the lock file is the one object that all runs lock, and once it is
// deleted a later run creates and locks a new one. The listing has the same fixed name in every
// run, and a run empties it only when no other run holds it: checked at the start of the run
// (where it exists), and again just before it is opened (created, or emptied), by every run.
// A run holds it from then on (from the start where it exists), so deleting the lock file
// lets no second run past its listing. A run that holds no lock file only checks the listing,
// and keeps nothing that its console line "cannot be locked" would belie.
namespace {

// The descriptors that hold the locks; open (and the locks held) until the process ends.
int folder_fd = -1;
int file_fd = -1;
int listing_fd = -1;
bool tried = false;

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

[[noreturn]] void another_run() {
  throw textio::FatalIoError(" *** Another tavik run is using this folder (" + working_folder() +
                             "): this run stops before it writes anything; start it in "
                             "another folder, or when the other run has ended ***");
}

// Nothing could be locked: the run goes on without a lock, and says so.
void say_unlocked(int why) {
  textio::write(textio::kConsole,
                "(/1x,'*** The folder ',a,' cannot be locked (',a,'): nothing keeps a ',"
                "'second tavik run out of it while this one runs ***')",
                working_folder(), std::string(std::strerror(why)));
}

// An exclusive lock taken without waiting: 0, or the reason it was not taken (EWOULDBLOCK
// when another open file holds it).
int lock_exclusive(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Locks the descriptor `fd` and keeps it in `held`, or closes it and returns the reason.
int lock_or_close(int fd, int& held) {
  const int why = lock_exclusive(fd);
  if (why == 0)
    held = fd;
  else
    ::close(fd);
  return why;
}

// The folder and the lock file. Returns 0, or the reason why neither could be locked.
int hold_folder_and_lock_file() {
  // The folder itself, on a descriptor open for reading.
  const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0 && lock_or_close(folder, folder_fd) == EWOULDBLOCK) another_run();

  // The lock file, created when missing, on a descriptor open for writing; where this user may
  // not write it, on one open for reading (without waiting, should it be a FIFO).
  int file = ::open(kFolderLockFile, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  const int write_why = file < 0 ? errno : 0;
  const bool may_not_write = write_why == EACCES || write_why == EPERM || write_why == EROFS;
  if (may_not_write) file = ::open(kFolderLockFile, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) {
    if (folder_fd >= 0) return 0;  // the folder holds; this user may not write there
    if (may_not_write) return write_why;
    lock_file_error("OPEN of", write_why);
  }
  const int why = lock_or_close(file, file_fd);
  if (why == 0) return 0;
  if (why == EWOULDBLOCK) another_run();
  if (folder_fd >= 0) return 0;
  if (why == ENOLCK || why == EOPNOTSUPP) return why;
  // A lock refused on a descriptor open for reading only (a network mount): this user's want of
  // write access to the lock file is the reason.
  if (may_not_write && why == EBADF) return write_why;
  lock_file_error("locking", why);
}

// The listing, where it exists: another run that holds it stops this one. A run that holds the
// lock file holds the listing from now on; any other run only checks it. Nothing else about the
// listing counts here: a listing that cannot be opened is the listing's open's to report.
void check_listing() {
  if (listing_fd >= 0) return;
  int fd = ::open(kListingFile, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
    fd = ::open(kListingFile, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  const int why = lock_exclusive(fd);
  if (why == EWOULDBLOCK) {
    ::close(fd);
    another_run();
  }
  if (why == 0 && file_fd >= 0)
    listing_fd = fd;
  else
    ::close(fd);
}

}  // namespace

void hold_run_folder() {
  if (tried) return;
  tried = true;
  const int unlocked = hold_folder_and_lock_file();
  check_listing();
  if (unlocked != 0) say_unlocked(unlocked);
}

void open_listing(int unit) {
  check_listing();
  textio::open(unit, kListingFile, textio::OpenStatus::Unknown);
  check_listing();  // a listing created just now
}

}  // namespace tavik
