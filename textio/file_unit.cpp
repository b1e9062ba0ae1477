// A file connected to a unit: sequential records with read, write, rewind and backspace.
#include "textio/file_unit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "textio/io_lock.h"
#include "textio/record_text.h"

namespace textio::detail {

namespace {

constexpr std::size_t kInitialReadBuffer = 256 * 1024;
constexpr std::size_t kWriteFlushSize = 256 * 1024;
constexpr std::size_t kBackspaceChunk = 64 * 1024;

std::string system_message(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

// The permissions of a new file: 0666 less UMASK (octal) when UMASK is set and valid.
bool umask_from_env(mode_t& mask) {
  const char* v = std::getenv("UMASK");
  if (v == nullptr || *v == '\0') return false;
  char* end = nullptr;
  long n = std::strtol(v, &end, 8);
  if (*end != '\0' || n < 0 || n > 0777) return false;
  mask = static_cast<mode_t>(n);
  return true;
}

// The system's open, woken by an interrupt while it waits (on a network mount that does not
// answer, say). Writes are not made interruptible: the interrupt writes a unit's last records
// itself when it closes the unit, so a write that cannot go on would stop it all the same.
int open_file(const std::string& path, int flags, mode_t mode = 0) {
  return static_cast<int>(
      interruptible_call([&] { return static_cast<long>(::open(path.c_str(), flags, mode)); }));
}

// The system's fstat, woken by an interrupt while it waits.
int stat_open(int fd, struct stat& st) {
  return static_cast<int>(interruptible_call([&] { return static_cast<long>(::fstat(fd, &st)); }));
}

// The system's pread, woken by an interrupt while it waits.
ssize_t read_at(int fd, char* buf, std::size_t size, off_t at) {
  return static_cast<ssize_t>(
      interruptible_call([&] { return static_cast<long>(::pread(fd, buf, size, at)); }));
}

// A data file (opened OLD, to be read) must be a regular file: records are read at the unit's
// own position, which a FIFO or a device does not keep (its read fails, or its open waits for a
// writer). The refusal says what the file is instead.
bool is_data_file(mode_t mode) { return S_ISREG(mode); }
std::string not_a_data_file(const std::string& shown, mode_t mode) {
  const char* what = S_ISFIFO(mode)                   ? "a FIFO"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                     : S_ISSOCK(mode)                 ? "a socket"
                                                      : "not a regular file";
  return "cannot open " + shown + ": it is " + what + ", and the program reads regular files only";
}

std::string scratch_folder() {
  const char* t = std::getenv("TMPDIR");
  return (t != nullptr && *t != '\0') ? std::string(t) : std::string("/tmp");
}

}  // namespace

int stat_path(const std::string& path, struct stat& st) {
  return static_cast<int>(
      interruptible_call([&] { return static_cast<long>(::stat(path.c_str(), &st)); }));
}

std::unique_ptr<FileUnit> FileUnit::open(const std::string& path, OpenStatus status,
                                         int tab_width, std::string& error) {
  int fd = -1;
  bool writable = true;
  bool created = false;
  std::string shown = "'" + path + "'";
  switch (status) {
    case OpenStatus::Old: {
      // Refused before the open, which for a FIFO would wait for its writer (and again after
      // it, below, should the name have changed meanwhile).
      struct stat named {};
      if (stat_path(path, named) == 0 && !S_ISDIR(named.st_mode) && !is_data_file(named.st_mode)) {
        error = not_a_data_file(shown, named.st_mode);
        return nullptr;
      }
      fd = open_file(path, O_RDWR | O_CLOEXEC);
      if (fd < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY || errno == EISDIR)) {
        fd = open_file(path, O_RDONLY | O_CLOEXEC);
        writable = false;
      }
      if (fd < 0) {
        error = system_message("cannot open file " + shown, errno);
        return nullptr;
      }
      break;
    }
    case OpenStatus::New:
      fd = open_file(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) {
        error = errno == EEXIST ? "file " + shown + " already exists (status NEW)"
                                : system_message("cannot create file " + shown, errno);
        return nullptr;
      }
      created = true;
      break;
    case OpenStatus::Unknown:
      fd = open_file(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        created = true;
      } else if (errno == EEXIST) {
        fd = open_file(path, O_RDWR | O_TRUNC | O_CLOEXEC);
      }
      if (fd < 0) {
        error = system_message("cannot create file " + shown, errno);
        return nullptr;
      }
      break;
    case OpenStatus::Scratch: {
      std::string tmpl = scratch_folder() + "/textio_scratch_XXXXXX";
      fd = ::mkstemp(tmpl.data());
      if (fd < 0) {
        error = system_message("cannot create a scratch file in '" + scratch_folder() + "'", errno);
        return nullptr;
      }
      // Unlinked at once: the file lives until the unit closes, even if the run is killed.
      ::unlink(tmpl.c_str());
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
      break;
    }
  }
  struct stat st {};
  if (stat_open(fd, st) != 0) {
    error = system_message("cannot open file " + shown, errno);
    ::close(fd);
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    error = "cannot open " + shown + ": it is a folder";
    ::close(fd);
    return nullptr;
  }
  if (status == OpenStatus::Old && !is_data_file(st.st_mode)) {
    error = not_a_data_file(shown, st.st_mode);
    ::close(fd);
    return nullptr;
  }
  mode_t mask = 0;
  if (created && umask_from_env(mask)) {
    ::fchmod(fd, 0666 & ~mask);
  }
  std::unique_ptr<FileUnit> u(new FileUnit(fd, path, writable, tab_width));
  u->dev_ = st.st_dev;
  u->ino_ = st.st_ino;
  u->regular_ = S_ISREG(st.st_mode);
  return u;
}

FileUnit::FileUnit(int fd, std::string path, bool writable, int tab_width)
    : fd_(fd), path_(std::move(path)), writable_(writable), tab_width_(tab_width) {}

FileUnit::~FileUnit() { close(); }

void FileUnit::begin_read() {
  if (mode_ == Mode::Writing) flush();
  if (mode_ != Mode::Reading) {
    // Keep the buffered bytes when the position still lies inside them (after a backspace).
    if (pos_ < rbuf_off_ || pos_ > rbuf_off_ + static_cast<off_t>(rlen_)) {
      rbuf_off_ = pos_;
      rlen_ = 0;
    }
    mode_ = Mode::Reading;
  }
}

bool FileUnit::fill_buffer(std::size_t& start) {
  if (start > 0) {
    std::memmove(rbuf_.get(), rbuf_.get() + start, rlen_ - start);
    rbuf_off_ += static_cast<off_t>(start);
    rlen_ -= start;
    start = 0;
  }
  if (rlen_ == rbuf_size_) {  // the first read, or a record longer than the buffer
    const std::size_t size = rbuf_size_ == 0 ? kInitialReadBuffer : 2 * rbuf_size_;
    // Not zero-filled: only the bytes read are ever looked at.
    std::unique_ptr<char[]> bigger(new char[size]);
    if (rlen_ > 0) std::memcpy(bigger.get(), rbuf_.get(), rlen_);
    rbuf_ = std::move(bigger);
    rbuf_size_ = size;
  }
  const ssize_t n = read_at(fd_, rbuf_.get() + rlen_, rbuf_size_ - rlen_,
                            rbuf_off_ + static_cast<off_t>(rlen_));
  if (n > 0) {
    rlen_ += static_cast<std::size_t>(n);
    return true;
  }
  if (n < 0) read_error_ = system_message("read failed on '" + path_ + "'", errno);
  return false;
}

bool FileUnit::next(std::string_view& record) {
  begin_read();
  std::size_t start = static_cast<std::size_t>(pos_ - rbuf_off_);
  std::size_t scan = start;
  std::size_t end = 0;       // end of the record's bytes
  std::size_t consumed = 0;  // end of the record with its line feed
  for (;;) {
    // A line feed ends a record, and so does a carriage return (CR LF is one line end, a lone
    // CR the line end of old Mac files); a CR last in the buffer waits for the next byte.
    const std::size_t le = line_end(scan);
    if (le < rlen_ && (rbuf_[le] == '\n' || le + 1 < rlen_)) {
      end = le;
      consumed = end + (rbuf_[le] == '\r' && rbuf_[le + 1] == '\n' ? 2 : 1);
      break;
    }
    if (rlen_ - start > kMaxRawRecordLength) {
      // No line end within the bound (a file that never ends a line): refused, not read on.
      ++record_no_;
      pos_ = rbuf_off_ + static_cast<off_t>(rlen_);
      too_long_ = record_too_long();
      return false;
    }
    std::size_t old_start = start;
    scan = le;  // rlen_, or a CR last in the buffer that is looked at again
    if (!fill_buffer(start)) {
      if (!read_error_.empty()) return false;
      if (rlen_ == start) {  // nothing left: end of file
        at_end_ = true;
        pos_ = rbuf_off_ + static_cast<off_t>(rlen_);
        return false;
      }
      end = consumed = rlen_;  // a last line without a line feed is still a record
      if (end > start && rbuf_[end - 1] == '\r') --end;  // a lone CR last in the file
      break;
    }
    scan -= old_start - start;
  }
  pos_ = rbuf_off_ + static_cast<off_t>(consumed);
  ++record_no_;
  std::string_view raw(rbuf_.get() + start, end - start);
  // A UTF-8 byte-order mark at the start of the file is no part of its first record.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (rbuf_off_ + static_cast<off_t>(start) == 0 && raw.starts_with(kByteOrderMark))
    raw.remove_prefix(kByteOrderMark.size());
  return deliver_record(raw, tab_width_, tidied_, record, too_long_, &tabs_);
}

std::size_t FileUnit::line_end(std::size_t from) const {
  const char* p = rbuf_.get();
  std::size_t i = from;
  while (i < rlen_ && p[i] != '\n' && p[i] != '\r') ++i;
  return i < rlen_ ? i : rlen_;
}

bool FileUnit::begin_write() {
  if (write_failed_) return false;
  if (!writable_) {
    write_error_ = "file '" + path_ + "' is open for reading only";
    write_failed_ = true;
    return false;
  }
  if (mode_ != Mode::Writing) {
    rlen_ = 0;
    rbuf_off_ = pos_;
    at_end_ = false;
    // A sequential write ends the file: whatever stood after the position is gone.
    if (regular_ && ::ftruncate(fd_, pos_) != 0) {
      write_error_ = system_message("cannot truncate '" + path_ + "'", errno);
      write_failed_ = true;
      return false;
    }
    mode_ = Mode::Writing;
    // After a last record without a line feed, a new record starts on a line of its own.
    char before = '\n';
    if (pos_ > 0 && read_at(fd_, &before, 1, pos_ - 1) == 1 && before != '\n') {
      wbuf_.push_back('\n');
      ++pos_;
    }
  }
  return true;
}

void FileUnit::put(std::string_view record, bool line_end) {
  if (!begin_write()) return;
  wbuf_.append(record);
  if (line_end) {
    wbuf_.push_back('\n');
    ++record_no_;
  }
  pos_ += static_cast<off_t>(record.size() + (line_end ? 1 : 0));
  if (wbuf_.size() >= kWriteFlushSize || (write_through_ && line_end)) flush();
}

bool FileUnit::flush() {
  if (wbuf_.empty()) return write_error_.empty();
  off_t at = pos_ - static_cast<off_t>(wbuf_.size());
  std::size_t done = 0;
  while (done < wbuf_.size()) {
    ssize_t n = ::pwrite(fd_, wbuf_.data() + done, wbuf_.size() - done,
                         at + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      write_error_ = system_message("write failed on '" + path_ + "'", errno);
      write_failed_ = true;
      wbuf_.clear();
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  wbuf_.clear();
  return write_error_.empty();
}

void FileUnit::rewind() {
  flush();
  pos_ = 0;
  at_end_ = false;
  record_no_ = 0;
  mode_ = Mode::Idle;
}

off_t FileUnit::previous_record_start(off_t pos) {
  std::vector<char> chunk;
  // Bytes [s, e) of the file, from the read buffer when it holds them.
  auto bytes = [&](off_t s, off_t e) -> const char* {
    if (s >= rbuf_off_ && e <= rbuf_off_ + static_cast<off_t>(rlen_)) {
      return rbuf_.get() + (s - rbuf_off_);
    }
    chunk.resize(static_cast<std::size_t>(e - s));
    std::size_t got = 0;
    while (got < chunk.size()) {
      const ssize_t n =
          read_at(fd_, chunk.data() + got, chunk.size() - got, s + static_cast<off_t>(got));
      if (n < 0) read_error_ = system_message("read failed on '" + path_ + "'", errno);
      if (n <= 0) return nullptr;
      got += static_cast<std::size_t>(n);
    }
    return chunk.data();
  };
  // The line end of the record stepped over: LF, CR LF or a lone CR.
  off_t end = pos;
  if (end > 0) {
    const char* last = bytes(end - 1, end);
    if (last != nullptr && *last == '\n') --end;
  }
  if (end > 0) {
    const char* last = bytes(end - 1, end);
    if (last != nullptr && *last == '\r') --end;
  }
  while (end > 0) {
    off_t s = std::max<off_t>(0, end - static_cast<off_t>(kBackspaceChunk));
    const char* p = bytes(s, end);
    if (p == nullptr) return 0;
    for (std::size_t i = static_cast<std::size_t>(end - s); i > 0; --i) {
      if (p[i - 1] == '\n' || p[i - 1] == '\r') return s + static_cast<off_t>(i);
    }
    end = s;
  }
  return 0;
}

void FileUnit::backspace() {
  flush();
  if (mode_ == Mode::Writing) {
    rlen_ = 0;
    rbuf_off_ = pos_;
  }
  mode_ = Mode::Idle;
  if (at_end_) {  // stepping back over the end of file only
    at_end_ = false;
    return;
  }
  if (pos_ == 0) return;
  pos_ = previous_record_start(pos_);
  if (record_no_ > 0) --record_no_;
}

bool FileUnit::close() {
  if (fd_ < 0) return write_error_.empty();
  flush();
  // A unit whose writes already failed is not reported again for its close.
  if (::close(fd_) != 0 && !write_failed_) {
    write_error_ = system_message("close failed on '" + path_ + "'", errno);
    write_failed_ = true;
  }
  fd_ = -1;
  return write_error_.empty();
}

}  // namespace textio::detail
