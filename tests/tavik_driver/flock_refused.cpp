// Preloaded into tavik by a test (LD_PRELOAD): flock fails as on a file system that cannot lock
// what FLOCK_REFUSED names, and works as usual otherwise:
//   "all"       every descriptor (ENOLCK: a file system without locks);
//   "read-only" descriptors not open for writing, folders among them (EBADF: a network mount
//               that carries the lock to the server as a byte-range lock).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" int flock(int fd, int operation) {
  const char* refused = std::getenv("FLOCK_REFUSED");
  if (refused != nullptr && std::strcmp(refused, "all") == 0) {
    errno = ENOLCK;
    return -1;
  }
  if (refused != nullptr && std::strcmp(refused, "read-only") == 0 &&
      (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    errno = EBADF;
    return -1;
  }
  using Flock = int (*)(int, int);
  static const auto real = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
  return real(fd, operation);
}
