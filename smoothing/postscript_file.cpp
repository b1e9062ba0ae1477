// A PostScript plot file: created first, drawn into a memory stream, written and checked last,
// under a temporary name that takes the file's place once it is whole.
#include "smoothing/postscript_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "smoothing/plot_report.h"
#include "textio/temporary_file.h"

namespace smoothing {

namespace {

using Memory = PostScriptFile::Memory;

ssize_t memory_write(void* cookie, const char* buf, std::size_t size) {
  auto* m = static_cast<Memory*>(cookie);
  if (m->bytes.size() < m->pos + size) m->bytes.resize(m->pos + size);
  std::memcpy(m->bytes.data() + m->pos, buf, size);
  m->pos += size;
  return static_cast<ssize_t>(size);
}

int memory_seek(void* cookie, off64_t* offset, int whence) {
  auto* m = static_cast<Memory*>(cookie);
  off64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<off64_t>(m->pos);
  if (whence == SEEK_END) base = static_cast<off64_t>(m->bytes.size());
  const off64_t to = base + *offset;
  if (to < 0) return -1;
  m->pos = static_cast<std::size_t>(to);
  *offset = to;
  return 0;
}

int memory_close(void* cookie) {
  static_cast<Memory*>(cookie)->closed = true;
  return 0;
}

FILE* open_memory_stream(Memory& m) {
  cookie_io_functions_t io{};
  io.write = memory_write;
  io.seek = memory_seek;
  io.close = memory_close;
  return fopencookie(&m, "w+", io);
}

// Writes all of `bytes` to `fd`; false (errno set) when the system refuses.
bool write_all(int fd, const std::vector<char>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Removes the incomplete file `name` that was opened as `opened`, and says so (as the end of a
// message). Only the name that is that file itself is removed, never one that links to it.
std::string remove_incomplete(const std::string& name, const struct stat& opened) {
  struct stat now {};
  if (::lstat(name.c_str(), &now) != 0 || now.st_dev != opened.st_dev ||
      now.st_ino != opened.st_ino) {
    return "";
  }
  if (::unlink(name.c_str()) != 0) {
    return std::string("; the incomplete file could not be removed: ") + std::strerror(errno);
  }
  return "; the incomplete file is removed";
}

// The same for the temporary file of a save, which is always the save's own.
std::string remove_temporary(const std::string& temporary) {
  if (!textio::remove_temporary(temporary)) {
    return std::string("; the incomplete file could not be removed: ") + std::strerror(errno);
  }
  return "; the incomplete file is removed";
}

// The file that a save under a temporary name replaces: `name` itself, or the file a symbolic
// link `name` leads to, when that is a regular file (its status goes to `earlier`) or does not
// exist yet. Empty when the plot goes straight into the file named: a device, a FIFO, a folder,
// a link that leads nowhere.
std::string rename_target(const std::string& name, std::optional<struct stat>& earlier) {
  earlier.reset();
  std::string target = name;
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0) return errno == ENOENT ? target : "";
  if (S_ISLNK(st.st_mode)) {
    char* resolved = ::realpath(name.c_str(), nullptr);
    if (resolved == nullptr) return "";
    target = resolved;
    std::free(resolved);
    if (::stat(target.c_str(), &st) != 0) return "";
  }
  if (!S_ISREG(st.st_mode)) return "";
  earlier = st;
  return target;
}

// The temporary file open on `fd` can take the place of the file `earlier`: it has the same
// owner and group, and takes its permissions.
bool takes_its_place(int fd, const struct stat& earlier) {
  struct stat made {};
  return ::fstat(fd, &made) == 0 && made.st_uid == earlier.st_uid &&
         made.st_gid == earlier.st_gid && ::fchmod(fd, earlier.st_mode & 0777) == 0;
}

// The file `name` cannot be created, or written, for the reason `why`: says so.
bool refused(const std::string& name, int why) {
  report_plot_problem("*** The PostScript file " + name +
                      " cannot be created: " + std::strerror(why) + " ***");
  return false;
}

}  // namespace

PostScriptFile::~PostScriptFile() {
  close_stream();
  if (fd_ >= 0) ::close(fd_);
  // A save left unfinished (an exception on its way up) leaves no partial file.
  if (!temporary_.empty()) textio::remove_temporary(temporary_);
}

bool PostScriptFile::create(const std::string& name) {
  name_ = name;
  // A regular file is written beside its place and renamed into it once whole, so that neither
  // a failure nor an interrupt leaves a partial plot, and a file of that name stays as it was
  // until then. The new file keeps the permissions of the one it replaces. An existing file is
  // written in place where a rename would cut it from its other links or give it another owner,
  // or where no file can be made beside it (a folder that takes no new file). For a device or
  // a FIFO the plot goes into the file itself.
  std::optional<struct stat> earlier;
  target_ = rename_target(name, earlier);
  if (!target_.empty()) {
    if (earlier) {
      // A file this user may not write is not replaced: refused as an open for writing is.
      const int fd = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) return refused(name, errno);
      ::close(fd);
      if (earlier->st_nlink > 1) return open_in_place(target_);
    }
    fd_ = textio::create_temporary_beside(target_, earlier ? 0600 : 0666, temporary_);
    if (fd_ >= 0 && (!earlier || takes_its_place(fd_, *earlier))) {
      stream_ = open_memory_stream(memory_);
      return true;
    }
    if (fd_ >= 0) {
      ::close(fd_);
      textio::remove_temporary(temporary_);
    }
    fd_ = -1;
    temporary_.clear();
    if (earlier) return open_in_place(target_);
  }
  fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) return refused(name, errno);
  stream_ = open_memory_stream(memory_);
  return true;
}

// The existing regular file `file`, opened to be written in place: it is read first, to keep
// its earlier bytes, so this user must be able to read it too.
bool PostScriptFile::open_in_place(const std::string& file) {
  fd_ = ::open(file.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return refused(name_, errno);
  in_place_ = true;
  stream_ = open_memory_stream(memory_);
  return true;
}

void PostScriptFile::close_stream() {
  if (stream_ != nullptr && !memory_.closed) std::fclose(stream_);
  stream_ = nullptr;
}

bool PostScriptFile::finish(bool drawn) {
  close_stream();
  if (fd_ < 0) return false;
  if (in_place_) return finish_in_place(drawn);
  struct stat opened {};
  const bool regular = ::fstat(fd_, &opened) == 0 && S_ISREG(opened.st_mode);
  int error = 0;
  if (drawn && !write_all(fd_, memory_.bytes)) error = errno;
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (drawn && error == 0 && !temporary_.empty()) {
    if (textio::rename_temporary(temporary_, target_)) {
      temporary_.clear();
      return true;
    }
    error = errno;
  }
  if (drawn && error == 0) return true;
  const std::string reason = drawn ? std::strerror(error) : "the plot was not drawn";
  std::string removed;
  if (!temporary_.empty()) {
    removed = remove_temporary(temporary_);
    temporary_.clear();
  } else if (regular) {
    removed = remove_incomplete(name_, opened);
  }
  report_plot_problem("*** The PostScript file " + name_ + " could not be written: " + reason +
                      removed + " ***");
  return false;
}

// A file written in place holds the plot, or its earlier bytes again.
bool PostScriptFile::finish_in_place(bool drawn) {
  textio::InPlaceWrite written;
  if (drawn) written = textio::write_in_place(fd_, memory_.bytes);
  // A close has nothing left to report: the plot, or the earlier bytes, are on the device.
  ::close(fd_);
  fd_ = -1;
  in_place_ = false;
  if (drawn && written.error == 0) return true;
  const std::string reason = drawn ? std::strerror(written.error) : "the plot was not drawn";
  const std::string kept = written.restore_error == 0
                               ? std::string("; the file keeps its earlier contents")
                               : std::string("; its earlier contents could not be put back: ") +
                                     std::strerror(written.restore_error);
  report_plot_problem("*** The PostScript file " + name_ + " could not be written: " + reason +
                      kept + " ***");
  return false;
}

}  // namespace smoothing
