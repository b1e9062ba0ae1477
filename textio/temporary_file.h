// Saves that leave no partial file. A file is written under a temporary name beside its target
// and renamed into place only once whole, and an interrupt removes the temporary file; a file
// that a rename must not replace is written in place, its earlier bytes kept until the new ones
// are whole, and a failure or an interrupt puts them back.
#pragma once

#include <sys/types.h>

#include <span>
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

// How a write in place went: 0, or the reason (an errno value) why the new bytes could not be
// written; and then 0, or the reason why the earlier bytes could not be put back.
struct InPlaceWrite {
  int error = 0;
  int restore_error = 0;
};

// Writes `bytes` over the regular file open on `fd` for reading and writing, for a file that a
// temporary file must not replace (one with other links or another owner) or cannot (in a
// folder that takes no new file). The file's earlier bytes are read first and kept until the
// new ones are written and on the device: a failure puts them back, and so does an interrupt
// meanwhile (the file then holds them again when the run ends). When they cannot be read, the
// file is left as it is.
InPlaceWrite write_in_place(int fd, std::span<const char> bytes);

namespace detail {
// Removes every temporary file still recorded and puts back the earlier bytes of a file being
// written in place (an interrupt ends the run). The caller holds the unit lock, or its holder
// waits in an interruptible call that it never comes back from into its statement (a write in
// place is then between two system calls, or in one, which the writes back wait for).
void end_unfinished_saves();
// Removes every temporary file still recorded, and no more: for an interrupt that ends the
// process while the holder of the unit lock is somewhere within a statement (the record has a
// lock of its own).
void remove_temporary_files();
}  // namespace detail

}  // namespace textio
