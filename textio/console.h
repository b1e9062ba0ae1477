// The console unit: standard input and output (or the streams a test supplies).
#pragma once

#include <cstddef>
#include <iosfwd>
#include <limits>
#include <string>
#include <string_view>

#include "textio/format.h"

namespace textio::detail {

// Output is appended; a read first flushes the output, then waits for one line. When input is
// not a terminal, each line read is echoed to the output so the transcript reads like the
// console window. Output that cannot be written (standard output on a full device) does not
// stop the run, whose files are its result: the first failure is reported once on standard
// error with its reason, nothing more is written, and the run ends with exit status 1. A write
// that waits for the console's reader is an interruptible call (see io_lock.h).
class Console final : public RecordSource, public RecordSink {
 public:
  Console();
  // RecordSource: the next line, tidied like a file record. false at end of input.
  bool next(std::string_view& record) override;
  // RecordSink: a console line (no line end for a record ended by "$").
  void put(std::string_view record, bool line_end) override;

  void redirect(std::istream& in, std::ostream& out, bool echo);
  void flush();
  // Ends the current output line when a prompt (or other "$" record) left it open.
  void start_line();
  // Writes `text` as one console line.
  void line(std::string_view text);
  // True once output has failed (see above).
  bool output_failed() const { return output_failed_; }
  // For the last output of an interrupted run: true when the console can take output now
  // without waiting for its reader (or fails at once). A failure left by a write that an
  // interrupt woke is cleared first: it was no fault of the console.
  bool ready_for_output();

 private:
  // Reports the first failed write of the output stream on standard error.
  void check_output();
  // Runs `write`, `size` bytes of output (kAllOfTheBuffer for a flush), as an interruptible
  // call when it may reach the system and so wait for the console's reader.
  static constexpr std::size_t kAllOfTheBuffer = std::numeric_limits<std::size_t>::max() / 2;
  template <class Write>
  void waiting_output(std::size_t size, const Write& write);

  std::istream* in_;
  std::ostream* out_;
  bool echo_;
  int tab_width_;
  bool mid_line_ = false;
  bool output_failed_ = false;
  std::string raw_;
  std::string tidied_;
};

// The console of the run.
Console& console();

// The exit status of a run that ended with `status`, once the console's output is counted: a
// console that could not be written makes a done or stopped run a failed one (1).
int status_with_console(int status);

}  // namespace textio::detail
