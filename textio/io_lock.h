// The lock of the unit layer: held while a statement transfers records (a whole write or read
// on a file unit, an open, close, rewind or backspace), so that an interrupt finds every unit
// between whole records. A console read does not hold it while it waits for a line.
#pragma once

#include <mutex>
#include <string>

namespace textio::detail {

// Recursive: a fatal I/O error raised inside a statement looks the unit up again.
std::recursive_mutex& io_mutex();

using IoLock = std::lock_guard<std::recursive_mutex>;

// Flushes and closes every file unit, whole records only, and forgets them; returns the fatal
// error text of the first unit whose last records could not be written (empty when none).
// The caller holds the lock.
std::string close_every_unit();

// Marks a run as going on (at its start), or as over with its units closed and the exit
// status it ends with: an interrupt from then on ends the process with that status.
void mark_run_started();
void mark_run_finished(int status);

}  // namespace textio::detail
