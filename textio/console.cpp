// The console unit: standard input and output (or the streams a test supplies).
#include "textio/console.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// The block in which standard output is written when it is not a terminal.
constexpr std::size_t kOutputBlock = BUFSIZ;

}  // namespace

Console::Console()
    : in_(&std::cin),
      out_(nullptr),
      echo_(::isatty(STDIN_FILENO) == 0),
      tab_width_(tab_width_from_env()),
      line_buffered_(::isatty(STDOUT_FILENO) != 0) {
  // Output is flushed under the unit lock before each read, never by the read itself.
  std::cin.tie(nullptr);
}

Console& console() {
  // Never destroyed: an interrupt that comes while the process exits still uses it.
  static auto* c = [] {
    auto* made = new Console;
    // Output still buffered when the process exits is written then.
    std::atexit([] {
      const IoLock lock(io_mutex());
      console().flush_at_exit();
    });
    return made;
  }();
  return *c;
}

void Console::redirect(std::istream& in, std::ostream& out, bool echo) {
  flush();
  in_ = &in;
  out_ = &out == &std::cout ? nullptr : &out;
  echo_ = echo;
  tab_width_ = tab_width_from_env();
  mid_line_ = false;
  output_failed_ = false;
}

void Console::append(std::string_view text, bool line_end) {
  if (out_ != nullptr) {
    out_->write(text.data(), static_cast<std::streamsize>(text.size()));
    if (line_end) out_->put('\n');
    if (out_->fail()) output_fails("the output stream failed");
    return;
  }
  if (output_failed_) return;
  buffered_.append(text);
  if (line_end) buffered_.push_back('\n');
  if ((line_end && line_buffered_) || buffered_.size() >= kOutputBlock) write_buffered();
}

void Console::write_buffered() {
  writing_.store(true);
  while (sent_ < buffered_.size() && !output_failed_) {
    // What a write took is counted within the call: a write that an interrupt ends leaves the
    // rest, and only the rest, in the buffer.
    const long n = interruptible_call([&] {
      const ssize_t w = ::write(STDOUT_FILENO, buffered_.data() + sent_, buffered_.size() - sent_);
      if (w > 0) sent_ += static_cast<std::size_t>(w);
      return static_cast<long>(w);
    });
    if (n <= 0) output_fails(std::strerror(n < 0 ? errno : EIO));
  }
  buffered_.clear();
  sent_ = 0;
  writing_.store(false);
}

void Console::flush() {
  if (out_ == nullptr) return write_buffered();
  out_->flush();
  if (out_->fail()) output_fails("the output stream failed");
}

void Console::flush_at_exit() {
  if (out_ == nullptr) write_buffered();
}

bool Console::ready_for_output() {
  if (out_ != nullptr) return true;
  pollfd out{STDOUT_FILENO, POLLOUT, 0};
  return ::poll(&out, 1, 0) != 0;  // an error of the descriptor itself shows at once, too
}

void Console::output_fails(const std::string& why) {
  if (output_failed_) return;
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
  if (echo_) append(raw_, true);
  mid_line_ = false;  // echoed, or ended by the user's Return on a terminal
  std::string why;
  if (!deliver_record(raw_, tab_width_, tidied_, record, why))
    fatal("READ", kConsole, IoResult{IoStatus::Error, why});
  return true;
}

void Console::put(std::string_view record, bool line_end) {
  append(record, line_end);
  if (line_end) {
    mid_line_ = false;
  } else if (!record.empty()) {
    mid_line_ = true;
  }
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
