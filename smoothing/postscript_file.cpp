// A PostScript plot file: created first, drawn into a memory stream, written and checked last.
#include "smoothing/postscript_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "smoothing/plot_report.h"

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

}  // namespace

PostScriptFile::~PostScriptFile() {
  close_stream();
  if (fd_ >= 0) ::close(fd_);
}

bool PostScriptFile::create(const std::string& name) {
  name_ = name;
  fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    report_plot_problem("*** The PostScript file " + name +
                        " cannot be created: " + std::strerror(errno) + " ***");
    return false;
  }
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
  struct stat opened {};
  const bool regular = ::fstat(fd_, &opened) == 0 && S_ISREG(opened.st_mode);
  int error = 0;
  if (drawn && !write_all(fd_, memory_.bytes)) error = errno;
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (drawn && error == 0) return true;
  const std::string reason = drawn ? std::strerror(error) : "the plot was not drawn";
  report_plot_problem("*** The PostScript file " + name_ + " could not be written: " + reason +
                      (regular ? remove_incomplete(name_, opened) : "") + " ***");
  return false;
}

}  // namespace smoothing
