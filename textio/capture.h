// Captured output: the unit writes, opens, closes and pause lines of work done on a worker
// thread, kept in their order and performed later on the real units by the computation
// thread, so that the console, the listing and every file read exactly as if the work had
// been done there, one piece after another.
#pragma once

#include <exception>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/format.h"
#include "textio/io.h"

namespace textio {

class Capture {
 public:
  // Made on the computation thread: it takes note of the units connected now, which the
  // captured work sees as connected (is_open) together with those it opens itself.
  Capture();

  // Runs `work` on the calling thread with its unit output recorded here instead of performed.
  // An exception of `work` is kept and rethrown by replay() after the output recorded before
  // it. Reads (console answers and files) cannot wait for their turn: they are refused with
  // std::logic_error while the work runs.
  void record(const std::function<void()>& work);

  // On the computation thread: performs the recorded operations in order on the real units
  // (a failing write or open is the fatal I/O error it would have been there), rethrows the
  // kept exception, and leaves the capture empty and aware of the units connected now.
  void replay();
  // Forgets what was recorded (the work is to be done again); also on the computation thread.
  void reset();
  bool empty() const { return ops_.empty() && !failure_; }

  // The unit layer's side (units.cpp, console.cpp), on the thread that records.
  void write(int unit, std::string_view fmt, std::span<const Item> items);
  void open(int unit, std::string_view file, OpenStatus status);
  void close(int unit);
  bool is_open(int unit) const;
  void pause(std::string_view text);

 private:
  enum class Kind : char { Record, Open, Close, Pause };
  struct Op {
    Kind kind;
    bool line_end;  // Record: false for a record ended by "$"
    OpenStatus status;
    int unit;
    std::size_t begin, size;  // the op's text in text_: record, file name or pause text
  };
  class Sink;
  void add(Kind kind, int unit, std::string_view text, bool line_end = true,
           OpenStatus status = OpenStatus::Unknown);
  void note_connected();

  std::vector<Op> ops_;
  std::string text_;
  std::exception_ptr failure_;
  std::vector<int> connected_;
};

namespace detail {
// The capture that the calling thread's unit output goes to, or nullptr.
Capture* active_capture();
// Refuses an operation whose outcome is needed at once (a read, a guarded open) while the
// calling thread's output is captured.
void refuse_while_captured(std::string_view operation);
// The numbers of the file units connected now (units.cpp).
std::vector<int> connected_units();
// Writes one record as a formatted write left it (units.cpp): unguarded, like write().
void put_record(int unit, std::string_view record, bool line_end);
}  // namespace detail

}  // namespace textio
