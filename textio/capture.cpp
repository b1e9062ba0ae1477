// Captured output of work done on a worker thread, performed later in order by the
// computation thread.
#include "textio/capture.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace textio {

namespace {

// One pointer for each thread, so a recording on one worker leaves the output of other threads
// alone.
thread_local Capture* active = nullptr;

// The capture of the calling thread for the duration of a record(); restores the one before.
class ActiveScope {
 public:
  // Keeping the previous pointer lets a record() run inside another on the same thread and hand
  // back to the outer capture.
  explicit ActiveScope(Capture* c) : previous_(std::exchange(active, c)) {}
  ~ActiveScope() { active = previous_; }
  ActiveScope(const ActiveScope&) = delete;
  ActiveScope& operator=(const ActiveScope&) = delete;

 private:
  Capture* previous_;
};

}  // namespace

namespace detail {

Capture* active_capture() { return active; }

void refuse_while_captured(std::string_view operation) {
  if (active != nullptr)
    throw std::logic_error("textio: " + std::string(operation) +
                           " cannot be made while the output is captured");
}

}  // namespace detail

// Output records of one captured write, each kept as one op.
class Capture::Sink final : public RecordSink {
 public:
  Sink(Capture& c, int unit) : c_(c), unit_(unit) {}
  void put(std::string_view record, bool line_end) override {
    c_.add(Kind::Record, unit_, record, line_end);
  }

 private:
  Capture& c_;
  int unit_;
};

Capture::Capture() { note_connected(); }

void Capture::note_connected() { connected_ = detail::connected_units(); }

// An exception does not leave this call: it is stored, and the ops added before it stay in place
// for replay().
void Capture::record(const std::function<void()>& work) {
  ActiveScope scope(this);
  try {
    work();
  } catch (...) {
    failure_ = std::current_exception();
  }
}

// The op stores an offset, not a view, since text_ may reallocate as it grows. The size must be
// taken before the append: with 3 characters held, a text of 2 gets begin 3 and size 2.
void Capture::add(Kind kind, int unit, std::string_view text, bool line_end, OpenStatus status) {
  ops_.push_back({kind, line_end, status, unit, text_.size(), text.size()});
  text_.append(text);
}

void Capture::write(int unit, std::string_view fmt, std::span<const Item> items) {
  std::string error;
  std::shared_ptr<const Format> f = parsed_format(fmt, &error);
  // Starts as the format error and is overwritten once the format has parsed.
  IoResult r{IoStatus::Error, "format " + std::string(fmt) + ": " + error};
  if (f) {
    Sink sink(*this, unit);
    r = format_write(*f, items, sink);
  }
  if (!r.ok())
    throw FatalIoError(
        " *** Fatal I/O error in WRITE on " +
        (unit == kConsole ? std::string("the console") : "unit " + std::to_string(unit)) + ": " +
        r.message);
}

void Capture::open(int unit, std::string_view file, OpenStatus status) {
  add(Kind::Open, unit, file, true, status);
  // The list changes at once, though the real open waits for replay(), so that the work sees its
  // own unit as connected. The test keeps duplicates and the console out.
  if (!is_open(unit)) connected_.push_back(unit);
}

void Capture::close(int unit) {
  add(Kind::Close, unit, {});
  connected_.erase(std::remove(connected_.begin(), connected_.end(), unit), connected_.end());
}

bool Capture::is_open(int unit) const {
  return unit == kConsole ||
         std::find(connected_.begin(), connected_.end(), unit) != connected_.end();
}

void Capture::pause(std::string_view text) { add(Kind::Pause, kConsole, text); }

void Capture::replay() {
  // Whatever happens, the capture is empty afterwards.
  std::vector<Op> ops = std::exchange(ops_, {});
  // The local string must outlive the loop: each view t points into it.
  std::string text = std::exchange(text_, {});
  std::exception_ptr failure = std::exchange(failure_, nullptr);
  for (const Op& op : ops) {
    const std::string_view t(text.data() + op.begin, op.size);
    switch (op.kind) {
      case Kind::Record:
        detail::put_record(op.unit, t, op.line_end);
        break;
      case Kind::Open:
        // Qualified, because a plain open here would name the member and record the op again.
        textio::open(op.unit, t, op.status);
        break;
      case Kind::Close:
        textio::close(op.unit);
        break;
      case Kind::Pause:
        textio::pause(t);
        break;
    }
  }
  // Comes after the ops, which change the real connections, and before the rethrow, which leaves
  // the function.
  note_connected();
  if (failure) std::rethrow_exception(failure);
}

void Capture::reset() {
  ops_.clear();
  text_.clear();
  failure_ = nullptr;
  // Drops the units that only the forgotten work had opened.
  note_connected();
}

}  // namespace textio
