// A file connected to a unit: sequential records with read, write, rewind and backspace.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "textio/format.h"
#include "textio/io.h"

namespace textio::detail {

// The system's stat of `path`, woken by an interrupt while it waits (a network mount that does
// not answer); the caller holds the unit lock.
int stat_path(const std::string& path, struct stat& st);

// A character of a record that the reader cannot deliver: its column (from 1) and what is wrong,
// with what to change.
struct UnreadableCharacter {
  std::size_t column = 0;
  std::string what;
};

// One connected file. Records are read through a growable buffer (it holds at least the
// longest record met, never the file) and written through an output buffer; the file position
// is kept here, every transfer uses pread/pwrite at that position.
//
// Position rules: a record read moves past its line end; a failed read leaves the position
// after the failing record; end of file leaves it at the end and marks the end of file, which a
// backspace clears without moving (so "read to the end, backspace, write" appends). The first
// write after reads, a rewind or a backspace truncates the file at the position.
class FileUnit final : public RecordSource, public RecordSink {
 public:
  // Opens `path` (trailing blanks already removed) with `status`. Returns nullptr and sets
  // `error` on failure. `tab_width` is the TABSIZE value read at this open. A file opened OLD is
  // a data file, read at the unit's own position: it must be a regular file (a FIFO or a
  // device is refused, saying so).
  static std::unique_ptr<FileUnit> open(const std::string& path, OpenStatus status,
                                        int tab_width, std::string& error);
  ~FileUnit() override;
  FileUnit(const FileUnit&) = delete;
  FileUnit& operator=(const FileUnit&) = delete;

  // RecordSource: the next record, tidied (TABs expanded); a line feed ends it, with the run of
  // carriage returns before it (CR LF, CR CR LF), and so does a carriage return that no line
  // feed follows (each CR of such a run a line end). A UTF-8 byte-order mark at the start of the
  // file is dropped. A file that begins with a UTF-16 byte-order mark (FF FE little-endian,
  // FE FF big-endian) is read and written as UTF-16, one Latin-1 character a column. false at
  // end of file, on a system read error (read_error() then says so), for a record longer than
  // kMaxRecordLength (too_long() then says so; the position is after that record, or after the
  // characters looked at when no line end comes within kMaxRawRecordLength of them) or for a
  // record of a UTF-16 file that holds a character beyond Latin-1 (unreadable() then says
  // where; the position is after that record).
  bool next(std::string_view& record) override;
  std::span<const TabSpan> tab_spans() const override { return tabs_; }
  // RecordSink: appends a record (a line feed unless line_end is false).
  void put(std::string_view record, bool line_end) override;

  // Writes the output buffer to the file. false (and write_error()) when the system refuses.
  // A write error is reported once: after clear_errors() the unit's later writes are dropped
  // and neither flush() nor close() reports that error again.
  bool flush();
  void rewind();
  // A read that fails while it looks for the previous record sets read_error().
  void backspace();
  // Flushes and closes; false when the final flush or close failed with an error not yet
  // reported (write_error() says why).
  bool close();

  // Every record put from now on is written to the file at once.
  void set_write_through() { write_through_ = true; }

  const std::string& path() const { return path_; }
  dev_t device() const { return dev_; }
  ino_t inode() const { return ino_; }
  // Number of records before the current position (for messages).
  std::int64_t record_number() const { return record_no_; }
  const std::string& read_error() const { return read_error_; }
  const std::string& write_error() const { return write_error_; }
  const std::string& too_long() const { return too_long_; }
  // The character of the record read last that cannot be read (what is empty when none).
  const UnreadableCharacter& unreadable() const { return unreadable_; }
  void clear_errors() {
    read_error_.clear();
    write_error_.clear();
    too_long_.clear();
    unreadable_ = {};
  }

 private:
  FileUnit(int fd, std::string path, bool writable, int tab_width);
  void begin_read();
  bool begin_write();
  // Moves the bytes from `start` to the front of the buffer (start becomes 0) and reads more of
  // the file behind them; false at end of file or on error.
  bool fill_buffer(std::size_t& start);
  // Offset of the start of the record that ends just before `pos` (for backspace).
  off_t previous_record_start(off_t pos);
  // Offset in the read buffer of the first line feed or carriage return at or after `from`
  // (rlen_ when there is none).
  std::size_t line_end(std::size_t from) const;
  // The line end that begins with the carriage return at `cr` (an offset in the read buffer):
  // sets `consumed` to the offset after it, which may lie past the buffer. false on a read
  // error.
  bool end_of_cr_line_end(std::size_t cr, std::size_t& consumed);
  // Moves `at` (a character offset) past the carriage returns that stand there in the file and
  // sets `after` to the character found then (kEndOfFile at the end). false on a read error.
  bool look_past_crs(off_t& at, int& after);
  static constexpr int kEndOfFile = -1;

  // Characters and the file: character offset `at` stands at byte origin_ + width_ * at. Reads
  // up to `n` characters at `at` into `dst`, decoded (see kNotLatin1); the count, 0 at end of
  // file, or -1 on a system error (errno).
  ssize_t read_chars(char* dst, std::size_t n, off_t at);
  off_t file_offset(off_t at) const { return origin_ + width_ * at; }
  // A UTF-16 file's code unit at `b`.
  unsigned utf16_unit(const unsigned char* b) const {
    return big_endian_ ? (b[0] << 8U) | b[1] : b[0] | (b[1] << 8U);
  }
  // true when every character of `raw` (a record of a UTF-16 file, in the read buffer) was
  // read; otherwise sets unreadable_ (or read_error_) and returns false.
  bool readable_utf16(std::string_view raw);
  // Stands in the read buffer of a UTF-16 file for a character beyond Latin-1, half a
  // surrogate pair or an odd byte last in the file (and for U+001A itself, which it is).
  static constexpr char kNotLatin1 = '\x1A';

  int fd_;
  std::string path_;
  bool writable_;
  int tab_width_;
  // Bytes a character (1, or 2 in a UTF-16 file) and the byte where character 0 stands (after
  // a UTF-16 byte-order mark).
  off_t width_ = 1;
  off_t origin_ = 0;
  bool big_endian_ = false;
  dev_t dev_ = 0;
  bool regular_ = true;
  ino_t ino_ = 0;

  enum class Mode { Idle, Reading, Writing } mode_ = Mode::Idle;
  off_t pos_ = 0;              // next byte to read or write
  bool at_end_ = false;        // the last read met the end of file
  std::int64_t record_no_ = 0;

  // Reading: rbuf_[0, rlen_) holds the file's characters from offset rbuf_off_; rbuf_size_
  // characters. Offsets here and in pos_ count characters (bytes but in a UTF-16 file).
  std::unique_ptr<char[]> rbuf_;
  std::size_t rbuf_size_ = 0;
  std::size_t rlen_ = 0;
  off_t rbuf_off_ = 0;
  std::string tidied_;  // a record after CR removal / TAB expansion
  std::vector<TabSpan> tabs_;  // where the TABs of the record read last stood
  // A run of carriage returns known to end in no line feed: [first, second).
  std::pair<off_t, off_t> lone_crs_{0, 0};
  std::vector<unsigned char> utf16_bytes_;  // the bytes of a UTF-16 read

  // Writing: bytes not yet written, ending at pos_.
  std::string wbuf_;
  bool write_failed_ = false;
  bool write_through_ = false;

  std::string read_error_;
  std::string write_error_;
  std::string too_long_;
  UnreadableCharacter unreadable_;
};

}  // namespace textio::detail
