// Files written under a temporary name beside their target and renamed into place only once
// whole: an interrupt removes them, so that a save cut short leaves no partial file and the
// file it was to replace as it was.
#pragma once

#include <sys/types.h>

#include <string>

namespace textio {

// Creates a new file beside `target` (the same folder: "<target>.<process id>.tmp", or with
// "-2", "-3", ... before ".tmp" while such a name exists), open for writing with permissions
// `mode` (less the umask), and records it for removal by an interrupt. Returns its descriptor,
// or -1 (errno set) when it cannot be created; `temporary` receives its name.
int create_temporary_beside(const std::string& target, mode_t mode, std::string& temporary);

// Renames the temporary file `temporary` to `target`, replacing a file of that name, and
// forgets it. False (errno set) when the rename fails; the file then stays recorded.
bool rename_temporary(const std::string& temporary, const std::string& target);

// Removes the temporary file `temporary` and forgets it. False (errno set) when it could not be
// removed.
bool remove_temporary(const std::string& temporary);

namespace detail {
// Removes every temporary file still recorded (an interrupt ends the run). The caller holds the
// unit lock, or the process ends without it (the record has a lock of its own).
void remove_temporary_files();
}  // namespace detail

}  // namespace textio
