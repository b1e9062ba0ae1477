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
// on without a lock. A run that holds the lock file also holds the listing (where it exists),
// so that deleting the lock file lets no second run in where the folder cannot be locked.
void hold_run_folder();

// Opens the run's listing on `unit` (status UNKNOWN: created, or emptied), once no other run
// holds it; a run that holds the lock file holds the listing from then on. Another run holding
// it stops this one as at its start, before the listing is emptied.
void open_listing(int unit);

}  // namespace tavik
