// One tavik run at a time in a folder: tavik's files there have fixed names.
#pragma once

namespace tavik {

// The lock file of the working folder (empty; it stays behind and is taken again by the next
// run).
inline constexpr const char* kFolderLockFile = "tavikOSX.lock";

// Holds the working folder's tavik files for this run, from before any of them is opened or
// emptied until the process ends. A run started in a folder that another run holds stops at
// once with a message and exit status 1, before it writes anything. The locks are the
// system's (flock), so a run that is killed or crashes leaves nothing that blocks the next
// one. Every run locks the folder itself where its user may read it, and also the lock file
// whenever it exists (what reaches runs on other machines of a network mount, and all that can
// be locked where the folder cannot be). Where nothing can be locked the run says so and goes
// on without a lock.
void hold_run_folder();

}  // namespace tavik
