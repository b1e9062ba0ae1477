// The lock of the unit layer: held while a statement transfers records (a whole write or read
// on a file unit, an open, close, rewind or backspace), so that an interrupt finds every unit
// between whole records. A console read does not hold it while it waits for a line.
#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace textio::detail {

// Recursive: a fatal I/O error raised inside a statement looks the unit up again. Timed: an
// interrupt waits for it in short steps, waking a statement blocked in the meantime.
std::recursive_timed_mutex& io_mutex();

// Holds the unit lock for its lifetime. Once an interrupt is pending, a thread that takes the
// lock for a new statement (not one nested in a statement under way) gives it up at once and
// waits for the end of the process, which the interrupt brings.
class IoLock {
 public:
  explicit IoLock(std::recursive_timed_mutex& mutex);
  ~IoLock();
  IoLock(const IoLock&) = delete;
  IoLock& operator=(const IoLock&) = delete;

 private:
  std::recursive_timed_mutex& mutex_;
};

// Runs `call`, a system call that may wait as long as the world outside decides (an open or a
// stat on a network mount that does not answer, a read from a device, a console write to a
// pipe whose reader does not read), and returns its result (-1 with errno on failure; an
// interrupted call is made again). The caller holds the unit lock. An interrupt that comes
// meanwhile wakes the call; the statement then gives up the unit lock, as above.
long interruptible_call(const std::function<long()>& call);

// Flushes and closes every file unit, whole records only, and forgets them; returns the fatal
// error text of the first unit whose last records could not be written (empty when none).
// The caller holds the lock.
std::string close_every_unit();

// Writes the records still buffered of every file unit, whole records only, and leaves the units
// as they are; returns the error text as close_every_unit. For an interrupt that ends the
// process while the holder of the unit lock waits in an interruptible call (the units stay as
// that statement left them, since it never comes back into it): the end of the process closes
// the files.
std::string flush_every_unit();

// Marks a run as going on (at its start), or as over with its units closed and the exit
// status it ends with: an interrupt from then on ends the process with that status.
void mark_run_started();
void mark_run_finished(int status);

}  // namespace textio::detail
