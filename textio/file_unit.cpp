// A file connected to a unit: sequential records with read, write, rewind and backspace.
#include "textio/file_unit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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
  // A data file that begins with a UTF-16 byte-order mark (a spreadsheet's "Unicode text") is
  // read as UTF-16.
  unsigned char mark[2] = {0, 0};
  if (status == OpenStatus::Old && read_at(fd, reinterpret_cast<char*>(mark), 2, 0) == 2 &&
      ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF))) {
    u->width_ = 2;
    u->origin_ = 2;
    u->big_endian_ = mark[0] == 0xFE;
  }
  return u;
}

FileUnit::FileUnit(int fd, std::string path, bool writable, int tab_width)
    : fd_(fd), path_(std::move(path)), writable_(writable), tab_width_(tab_width) {}

FileUnit::~FileUnit() { close(); }

void FileUnit::begin_read() {
  if (mode_ == Mode::Writing) flush();
  mode_ = Mode::Reading;
  // Keep the buffered characters when the position still lies inside them (after a backspace,
  // and not after a line end that ran past them).
  if (pos_ < rbuf_off_ || pos_ > rbuf_off_ + static_cast<off_t>(rlen_)) {
    rbuf_off_ = pos_;
    rlen_ = 0;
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
  const ssize_t n =
      read_chars(rbuf_.get() + rlen_, rbuf_size_ - rlen_, rbuf_off_ + static_cast<off_t>(rlen_));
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
  std::size_t end = 0;       // end of the record's characters
  std::size_t consumed = 0;  // end of the record with its line end
  for (;;) {
    // A line feed ends a record, and so does a carriage return: a run of CRs before a line feed
    // is one line end with it (CR LF, and CR CR LF of a CR LF file converted once more), a CR
    // that no line feed follows is the line end of old Mac files.
    const std::size_t le = line_end(scan);
    if (le < rlen_) {
      end = le;
      if (rbuf_[le] == '\n') {
        consumed = le + 1;
      } else if (!end_of_cr_line_end(le, consumed)) {
        return false;
      }
      break;
    }
    if (rlen_ - start > kMaxRawRecordLength) {
      // No line end within the bound (a file that never ends a line): refused, not read on.
      ++record_no_;
      pos_ = rbuf_off_ + static_cast<off_t>(rlen_);
      too_long_ = record_too_long();
      return false;
    }
    const std::size_t old_start = start;
    if (!fill_buffer(start)) {
      if (!read_error_.empty()) return false;
      if (rlen_ == start) {  // nothing left: end of file
        at_end_ = true;
        pos_ = rbuf_off_ + static_cast<off_t>(rlen_);
        return false;
      }
      end = consumed = rlen_;  // a last line without a line feed is still a record
      break;
    }
    scan = le - (old_start - start);
  }
  // The line end may lie past the buffer (a long run of CRs): the next read starts there.
  pos_ = rbuf_off_ + static_cast<off_t>(consumed);
  ++record_no_;
  std::string_view raw(rbuf_.get() + start, end - start);
  if (width_ == 2 && !readable_utf16(raw)) return false;
  // A UTF-8 byte-order mark at the start of the file is no part of its first record.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (width_ == 1 && rbuf_off_ + static_cast<off_t>(start) == 0 &&
      raw.starts_with(kByteOrderMark))
    raw.remove_prefix(kByteOrderMark.size());
  return deliver_record(raw, tab_width_, tidied_, record, too_long_, &tabs_);
}

bool FileUnit::end_of_cr_line_end(std::size_t cr, std::size_t& consumed) {
  const off_t at = rbuf_off_ + static_cast<off_t>(cr);
  if (at >= lone_crs_.first && at < lone_crs_.second) {  // a run already looked at
    consumed = cr + 1;
    return true;
  }
  std::size_t i = cr;
  while (i < rlen_ && rbuf_[i] == '\r') ++i;
  off_t after_run = rbuf_off_ + static_cast<off_t>(i);
  int after = i < rlen_ ? rbuf_[i] : kEndOfFile;
  if (i == rlen_ && !look_past_crs(after_run, after)) return false;
  if (after == '\n') {
    consumed = static_cast<std::size_t>(after_run - rbuf_off_) + 1;
  } else {
    // Each CR of the run ends a line. The run is remembered, so that its later CRs (each the
    // line end of an empty record) are not looked past again.
    lone_crs_ = {at, after_run};
    consumed = cr + 1;
  }
  return true;
}

bool FileUnit::look_past_crs(off_t& at, int& after) {
  char chunk[4096];
  for (;;) {
    const ssize_t n = read_chars(chunk, sizeof chunk, at);
    if (n < 0) {
      read_error_ = system_message("read failed on '" + path_ + "'", errno);
      return false;
    }
    if (n == 0) {
      after = kEndOfFile;
      return true;
    }
    for (ssize_t k = 0; k < n; ++k, ++at) {
      if (chunk[k] != '\r') {
        after = chunk[k];
        return true;
      }
    }
  }
}

ssize_t FileUnit::read_chars(char* dst, std::size_t n, off_t at) {
  if (width_ == 1) return read_at(fd_, dst, n, at);
  // UTF-16: each code unit of Latin-1 becomes its byte, any other kNotLatin1, which the record
  // that holds it looks up when it is delivered.
  utf16_bytes_.resize(2 * n);
  char* bytes = reinterpret_cast<char*>(utf16_bytes_.data());
  const off_t from = file_offset(at);
  ssize_t got = read_at(fd_, bytes, 2 * n, from);
  if (got <= 0) return got;
  bool odd_byte_last = false;
  if (got % 2 != 0) {  // the rest of the last code unit, or the end of the file
    const ssize_t more = read_at(fd_, bytes + got, 1, from + got);
    if (more < 0) return more;
    if (more == 1) {
      ++got;
    } else {
      odd_byte_last = true;
    }
  }
  const std::size_t units = static_cast<std::size_t>(got) / 2;
  for (std::size_t k = 0; k < units; ++k) {
    const unsigned unit = utf16_unit(utf16_bytes_.data() + 2 * k);
    dst[k] = unit <= 0xFF ? static_cast<char>(unit) : kNotLatin1;
  }
  if (!odd_byte_last) return static_cast<ssize_t>(units);
  dst[units] = kNotLatin1;
  return static_cast<ssize_t>(units + 1);
}

bool FileUnit::readable_utf16(std::string_view raw) {
  const off_t first = rbuf_off_ + (raw.data() - rbuf_.get());
  for (std::size_t k = raw.find(kNotLatin1); k != std::string_view::npos;
       k = raw.find(kNotLatin1, k + 1)) {
    unsigned char b[4];
    const ssize_t n =
        read_at(fd_, reinterpret_cast<char*>(b), sizeof b, file_offset(first + static_cast<off_t>(k)));
    if (n < 0) {
      read_error_ = system_message("read failed on '" + path_ + "'", errno);
      return false;
    }
    std::string what;
    if (n < 2) {
      what = "the UTF-16 file ends in half a character (an odd number of bytes): save it again "
             "as plain text";
    } else {
      const unsigned unit = utf16_unit(b);
      if (unit <= 0xFF) continue;  // U+001A itself
      const unsigned low = n == 4 ? utf16_unit(b + 2) : 0;
      char code[16];
      if (unit >= 0xD800 && unit < 0xDC00 && low >= 0xDC00 && low < 0xE000) {
        std::snprintf(code, sizeof code, "U+%04X", 0x10000 + ((unit - 0xD800) << 10U) + (low - 0xDC00));
      } else if (unit >= 0xD800 && unit < 0xE000) {
        std::snprintf(code, sizeof code, "U+%04X", unit);
        what = std::string("a broken UTF-16 character (") + code +
               ", half of a surrogate pair): save the file again as plain text";
      } else {
        std::snprintf(code, sizeof code, "U+%04X", unit);
      }
      if (what.empty()) {
        what = std::string("the character ") + code +
               " is beyond Latin-1, which is all that is read of a UTF-16 file: replace it, or "
               "save the file as plain text";
      }
    }
    unreadable_ = {k + 1, what};
    return false;
  }
  return true;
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
    lone_crs_ = {0, 0};
    // A sequential write ends the file: whatever stood after the position is gone.
    if (regular_ && ::ftruncate(fd_, file_offset(pos_)) != 0) {
      write_error_ = system_message("cannot truncate '" + path_ + "'", errno);
      write_failed_ = true;
      return false;
    }
    mode_ = Mode::Writing;
    // After a last record without a line feed, a new record starts on a line of its own.
    char before = '\n';
    if (pos_ > 0 && read_chars(&before, 1, pos_ - 1) == 1 && before != '\n') {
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
  const off_t at = file_offset(pos_ - static_cast<off_t>(wbuf_.size()));
  if (width_ == 2) {  // each character one UTF-16 code unit of the file's byte order
    std::string units(2 * wbuf_.size(), '\0');
    for (std::size_t k = 0; k < wbuf_.size(); ++k)
      units[2 * k + (big_endian_ ? 1 : 0)] = wbuf_[k];
    wbuf_.swap(units);
  }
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
          read_chars(chunk.data() + got, chunk.size() - got, s + static_cast<off_t>(got));
      if (n < 0) read_error_ = system_message("read failed on '" + path_ + "'", errno);
      if (n <= 0) return nullptr;
      got += static_cast<std::size_t>(n);
    }
    return chunk.data();
  };
  // Moves `end` back over the characters before it that `skip` takes; false when they cannot
  // be read.
  auto back_over = [&](off_t& end, auto skip) {
    while (end > 0) {
      // The buffered characters first: a record near the buffer's start is found without
      // reading the file again.
      const bool buffered = end > rbuf_off_ && end <= rbuf_off_ + static_cast<off_t>(rlen_);
      const off_t s =
          std::max<off_t>(buffered ? rbuf_off_ : 0, end - static_cast<off_t>(kBackspaceChunk));
      const char* p = bytes(s, end);
      if (p == nullptr) return false;
      std::size_t i = static_cast<std::size_t>(end - s);
      while (i > 0 && skip(p[i - 1])) --i;
      end = s + static_cast<off_t>(i);
      if (i > 0) break;
    }
    return true;
  };
  // The line end of the record stepped over: LF with the CRs before it, or a lone CR; then the
  // record back to the line end before it.
  off_t end = pos;
  const char* last = end > 0 ? bytes(end - 1, end) : nullptr;
  if (last != nullptr && *last == '\n') {
    --end;
    if (!back_over(end, [](char c) { return c == '\r'; })) return 0;
  } else if (last != nullptr && *last == '\r') {
    --end;
  }
  if (!back_over(end, [](char c) { return c != '\n' && c != '\r'; })) return 0;
  return end;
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
