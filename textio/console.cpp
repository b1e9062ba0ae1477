// The console unit: standard input and output (or the streams a test supplies).
#include "textio/console.h"

#include <poll.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <istream>
#include <ostream>

#include "textio/capture.h"
#include "textio/io.h"
#include "textio/io_lock.h"
#include "textio/record_text.h"

namespace textio {
namespace detail {

namespace {

// std::getline that takes at most `limit` characters of a line: the rest of a longer line is
// left unread, so that a console that never ends a line (/dev/zero) takes bounded memory. The
// run of carriage returns before the line feed (or the end of input) is part of the line end:
// it is not taken, and it does not count towards the limit unless it runs longer than that.
bool get_bounded_line(std::istream& in, std::string& line, std::size_t limit) {
  line.clear();
  const std::istream::sentry ready(in, true);
  if (!ready) return false;
  std::streambuf& buf = *in.rdbuf();
  std::size_t crs = 0;  // carriage returns read last, not yet taken
  for (;;) {
    const int c = buf.sbumpc();
    if (c == std::char_traits<char>::eof()) {
      // As std::getline: end of input sets eofbit, and failbit when nothing was taken.
      const bool taken = !line.empty() || crs > 0;
      in.setstate(taken ? std::ios_base::eofbit
                        : std::ios_base::eofbit | std::ios_base::failbit);
      return taken;
    }
    if (c == '\n') return true;
    if (c == '\r') {
      if (++crs > limit) {  // no line end to come
        line.resize(limit, '\r');
        return true;
      }
      continue;
    }
    line.append(std::min(crs, limit - line.size()), '\r');  // CRs inside the line
    crs = 0;
    if (line.size() == limit) return true;
    line.push_back(static_cast<char>(c));
    if (line.size() == limit) return true;
  }
}

}  // namespace

Console::Console()
    : in_(&std::cin),
      out_(&std::cout),
      echo_(::isatty(STDIN_FILENO) == 0),
      tab_width_(tab_width_from_env()) {
  // Output is flushed under the unit lock before each read, never by the read itself.
  std::cin.tie(nullptr);
}

Console& console() {
  // Never destroyed: an interrupt that comes while the process exits still uses it.
  static auto* c = new Console;
  return *c;
}

void Console::redirect(std::istream& in, std::ostream& out, bool echo) {
  flush();
  in_ = &in;
  out_ = &out;
  echo_ = echo;
  tab_width_ = tab_width_from_env();
  mid_line_ = false;
  output_failed_ = false;
}

template <class Write>
void Console::waiting_output(std::size_t size, const Write& write) {
  // Output that stays in the buffer of standard output cannot wait: it goes on at once, without
  // the cost of an interruptible call. A stream of a test never waits.
  const bool stays_buffered =
      out_ != &std::cout || (__flbf(stdout) == 0 && __fpending(stdout) + size < __fbufsize(stdout));
  if (stays_buffered) return write();
  interruptible_call([&] {
    write();
    return 0L;
  });
}

void Console::flush() {
  waiting_output(kAllOfTheBuffer, [&] { out_->flush(); });
  check_output();
}

bool Console::ready_for_output() {
  if (out_ != &std::cout) return true;
  if (!output_failed_) {
    std::cout.clear();
    std::clearerr(stdout);
  }
  pollfd out{STDOUT_FILENO, POLLOUT, 0};
  return ::poll(&out, 1, 0) != 0;  // an error of the descriptor itself shows at once, too
}

void Console::check_output() {
  if (output_failed_ || !out_->fail()) return;
  // Standard output goes through the C library's stream: errno still holds the reason of the
  // write that has just failed.
  const std::string why = out_ == &std::cout ? std::strerror(errno) : "the output stream failed";
  output_failed_ = true;
  const std::string message = " *** The console output cannot be written (" + why +
                              "): the run goes on and writes its files, but its console "
                              "transcript is lost and it ends with exit status 1 ***\n";
  // Standard error may be the same pipe, whose reader does not read.
  interruptible_call(
      [&] { return static_cast<long>(::write(STDERR_FILENO, message.data(), message.size())); });
}

bool Console::next(std::string_view& record) {
  {
    const IoLock lock(io_mutex());
    flush();
  }
  // The wait for a line holds no lock: an interrupt at a question closes the units at once.
  const bool got = get_bounded_line(*in_, raw_, kMaxRawRecordLength + 1);
  const IoLock lock(io_mutex());
  if (!got) return false;
  // A line too long to take is refused unread from there on, and not echoed.
  if (raw_.size() > kMaxRawRecordLength)
    fatal("READ", kConsole, IoResult{IoStatus::Error, record_too_long()});
  if (echo_) {
    waiting_output(raw_.size() + 1, [&] {
      out_->write(raw_.data(), static_cast<std::streamsize>(raw_.size()));
      out_->put('\n');
    });
    check_output();
  }
  mid_line_ = false;  // echoed, or ended by the user's Return on a terminal
  std::string why;
  if (!deliver_record(raw_, tab_width_, tidied_, record, why))
    fatal("READ", kConsole, IoResult{IoStatus::Error, why});
  return true;
}

void Console::put(std::string_view record, bool line_end) {
  waiting_output(record.size() + 1, [&] {
    out_->write(record.data(), static_cast<std::streamsize>(record.size()));
    if (line_end) out_->put('\n');
  });
  if (line_end) {
    mid_line_ = false;
  } else if (!record.empty()) {
    mid_line_ = true;
  }
  check_output();
}

void Console::start_line() {
  if (mid_line_) put("", true);
}

void Console::line(std::string_view text) { put(text, true); }

int status_with_console(int status) {
  const IoLock lock(io_mutex());
  if (console().output_failed() && (status == kExitDone || status == kExitStoppedEarly))
    return kExitFatalIo;
  return status;
}

}  // namespace detail

void set_console(std::istream& in, std::ostream& out, bool echo) {
  detail::console().redirect(in, out, echo);
}

namespace {

// The next console line; end of console input is a fatal I/O error.
std::string_view next_console_line() {
  std::string_view record;
  if (!detail::console().next(record)) {
    detail::fatal("READ", kConsole, IoResult{IoStatus::End, "end of console input"});
  }
  return record;
}

}  // namespace

void read_answer(Text& answer) {
  detail::refuse_while_captured("a console read");
  answer = next_console_line();
}

bool read_fitting_answer(Text& answer, std::string_view codes) {
  detail::refuse_while_captured("a console read");
  const std::string_view record = next_console_line();
  // A code in column 1 means the same whatever follows it.
  const bool code = !record.empty() && codes.find(record.front()) != std::string_view::npos;
  if (!code && trim_blanks_and_tabs(record).size() > answer.size()) {
    write(kConsole, "(/1x,'*** The answer is too long: it may have at most ',i0,' characters ***')",
          static_cast<std::int32_t>(answer.size()));
    return false;
  }
  answer = record;
  return true;
}

void pause(std::string_view text) {
  if (Capture* cap = detail::active_capture()) return cap->pause(text);
  {
    const detail::IoLock lock(detail::io_mutex());
    detail::console().line(text);
  }
  next_console_line();
}

}  // namespace textio
