// The console unit: standard input and output (or the streams a test supplies).
#pragma once

#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "textio/format.h"

namespace textio::detail {

// Output is appended; a read first flushes the output, then waits for one line. When input is
// not a terminal, each line read is echoed to the output so the transcript reads like the
// console window. Output that cannot be written (standard output on a full device) does not
// stop the run, whose files are its result: the first failure is reported once on standard
// error with its reason, nothing more is written, and the run ends with exit status 1.
//
// Standard output is written here, not through the C library's stream, buffered as that stream
// buffers it (line by line on a terminal, in blocks otherwise). A write that waits for the
// console's reader is an interruptible call (see io_lock.h): a signal that is not an interrupt
// (an outside SIGURG) only makes it go on where it was, and an interrupt leaves the output not
// yet written in the buffer, whole, for the watcher's last output.
class Console final : public RecordSource, public RecordSink {
 public:
  Console();
  // RecordSource: the next line, tidied like a file record. false at end of input.
  bool next(std::string_view& record) override;
  // RecordSink: a console line (no line end for a record ended by "$").
  void put(std::string_view record, bool line_end) override;

  // Another input and output (a test's streams; std::cout stands for standard output).
  void redirect(std::istream& in, std::ostream& out, bool echo);
  void flush();
  // Ends the current output line when a prompt (or other "$" record) left it open.
  void start_line();
  // Writes `text` as one console line.
  void line(std::string_view text);
  // True once output has failed (see above).
  bool output_failed() const { return output_failed_; }
  // For the last output of an interrupted run: true when the console can take output now
  // without waiting for its reader (or fails at once).
  bool ready_for_output();
  // True while a write of standard output is under way (for the interrupt watcher, which leaves
  // the console alone then when it ends the process without the unit lock).
  bool writing() const { return writing_.load(); }
  // Writes what standard output still holds, at the exit of the process (under the unit lock).
  void flush_at_exit();

 private:
  // Appends `text` (and a line end) to the output.
  void append(std::string_view text, bool line_end);
  // Writes the buffered output of standard output.
  void write_buffered();
  // Reports the first failure of the output (`why`) on standard error.
  void output_fails(const std::string& why);

  std::istream* in_;
  std::ostream* out_;  // nullptr: standard output
  bool echo_;
  int tab_width_;
  bool mid_line_ = false;
  bool output_failed_ = false;
  // Standard output: the bytes not yet written; the first `sent_` of them are written already
  // (by a write that went only part of the way).
  std::string buffered_;
  std::size_t sent_ = 0;
  bool line_buffered_;  // standard output is a terminal
  std::atomic<bool> writing_{false};
  std::string raw_;
  std::string tidied_;
};

// The console of the run.
Console& console();

// The exit status of a run that ended with `status`, once the console's output is counted: a
// console that could not be written makes a done or stopped run a failed one (1).
int status_with_console(int status);

}  // namespace textio::detail
