// tavik as a process among others: one run at a time in a folder (a second run there stops
// before it writes anything, whoever starts it and whatever happened to the lock file; a killed
// run leaves nothing that blocks the next), and the program's own start-up of its threads (it
// runs under its own name; linking the kernel starts nothing again).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "run_series_data.h"

namespace {

using harness::CopyProgram;
using harness::RunResult;
using harness::Sandbox;

constexpr const char* kBusy = "Another tavik run is using this folder";

// A folder with a small predictor set (3 series 1901-1960) and predictand set (2 series
// 1921-1970), and the answers of a whole point-by-point run on them.
struct RunFolder {
  Sandbox box{harness::bin_path("tavik"), CopyProgram::No};
  RunFolder() {
    const auto value = [](int s, int y) { return 1.0 + 0.4 * std::sin(1.7 * y + 3.1 * s); };
    box.write_file("pred.txt", run_series_data::data_file("Predictor", 3, 1901, 60, value));
    box.write_file("dep.txt", run_series_data::data_file("Predictand", 2, 1921, 50, value));
  }
  static std::string whole_run(const std::string& title) {
    return "\nn\nn\nn\n" + title + "\npred.txt\n4\n\n3\nY\n1901\n1960\n(10f6.2)\n\nn\nn\n" +
           "dep.txt\n4\n\n2\nY\n1921\n1970\n(10f6.2)\n\nn\nn\n1931\n1960\n1\n" +
           "0.05\n2\n4\n1\n0\nS\n\n\nS\n";
  }
};

// Starts a run of `box`'s program and answers the banner and the log question: once it shows
// kAtSave it has opened its listing and started its answer log, and waits there.
constexpr const char* kAtSave = "Save intermediate output files?";
harness::LiveRun start_and_hold(const Sandbox& box) {
  harness::LiveRun run = box.start();
  run.wait_for("greater glory");
  run.send("\nn\n");
  return run;
}

// Checks that a whole run started in `box` while another run holds the folder stops at once:
// status 1, the message, and every file of the folder as it was. Gives its transcript.
std::string expect_refused(const Sandbox& box,
                           const std::vector<std::pair<std::string, std::string>>& env = {}) {
  const auto before = box.files();
  const RunResult second =
      box.run(RunFolder::whole_run("Second run"), std::chrono::seconds(20), env);
  EXPECT_EQ(second.exit_code, 1) << second.transcript;
  EXPECT_NE(second.transcript.find(kBusy), std::string::npos) << second.transcript;
  EXPECT_EQ(box.files(), before);
  return second.transcript;
}

std::string proc_file(int pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TavikRunFolder, SecondRunInAHeldFolderStopsBeforeItWritesAnything) {
  RunFolder folder;
  // The first run has opened its listing and started its answer log, and waits at a question.
  harness::LiveRun first = start_and_hold(folder.box);
  ASSERT_TRUE(first.wait_for(kAtSave)) << first.transcript();
  const auto before = folder.box.files();
  ASSERT_TRUE(before.count("tavikOSX_out.txt") && before.count("tavikOSX_log.txt"));

  // A whole run started beside it stops at once: no banner, no file touched.
  const std::string second = expect_refused(folder.box);
  EXPECT_EQ(second.find("Tavik December"), std::string::npos) << second;

  // The first run goes on to its end undisturbed, its files its own.
  first.send(RunFolder::whole_run("First run").substr(3));
  const RunResult done = first.finish();
  EXPECT_EQ(done.exit_code, 0) << done.transcript;
  EXPECT_NE(done.transcript.find("Finished with non-prewhitened"), std::string::npos);
  const std::string listing = folder.box.read_file("tavikOSX_out.txt");
  EXPECT_NE(listing.find("First run"), std::string::npos);
  EXPECT_EQ(listing.find("Second run"), std::string::npos);

  // Once it has ended, the folder is free again.
  const RunResult third = folder.box.run(RunFolder::whole_run("Third run"));
  EXPECT_EQ(third.exit_code, 0) << third.transcript;
  EXPECT_NE(folder.box.read_file("tavikOSX_out.txt").find("Third run"), std::string::npos);
}

TEST(TavikRunFolder, ARunThatWasKilledLeavesNothingThatBlocksTheNext) {
  RunFolder folder;
  {
    harness::LiveRun killed = folder.box.start();
    ASSERT_TRUE(killed.wait_for("greater glory")) << killed.transcript();
    ::kill(killed.pid(), SIGKILL);
    EXPECT_EQ(killed.finish().signal, SIGKILL);
  }
  const RunResult next = folder.box.run(RunFolder::whole_run("After a killed run"));
  EXPECT_EQ(next.exit_code, 0) << next.transcript;
  EXPECT_EQ(next.transcript.find(kBusy), std::string::npos);
  EXPECT_NE(next.transcript.find("Finished with non-prewhitened"), std::string::npos);
}

// The lock file deleted while a run holds the folder: a run started then used to create a new
// lock file, lock that, and go on beside the first.
TEST(TavikRunFolder, DeletingTheLockFileDoesNotLetASecondRunIn) {
  RunFolder folder;
  harness::LiveRun first = start_and_hold(folder.box);
  ASSERT_TRUE(first.wait_for(kAtSave)) << first.transcript();
  std::filesystem::remove(folder.box.dir() / "tavikOSX.lock");
  expect_refused(folder.box);
  first.send("/\n");
  EXPECT_EQ(first.finish().exit_code, 0);
}

// The same where nobody may write and search the folder but not read it (mode 0733), and may
// read root's lock file but not write it (mode 0444): nobody's run could lock only that file,
// through a descriptor open for reading. Once it was deleted, a second run created a new one
// and locked that: as nobody, both runs went on over the same listing and log; as root, the
// second run emptied the first's listing. The second run now stops at the first's listing, at
// its start or, where the first run was still at its banner, before it opens its own: only the
// new lock file it made stays, empty.
TEST(TavikRunFolder, DeletingTheLockFileOfAFolderThatCannotBeReadLetsNoSecondRunIn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to start a run as a second user";
  const struct {
    const char* what;
    bool nobody_first;
    bool nobody_second;
    bool at_banner;  // the file deleted while the first run waits at its banner
  } cases[] = {
      {"both runs by nobody", true, true, false},
      {"nobody's run first, root's second", true, false, false},
      {"root's run first, nobody's second", false, true, false},
      {"both runs by nobody, the first at its banner", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunFolder folder;
    const auto& dir = folder.box.dir();
    folder.box.write_file("tavikOSX.lock", "");
    ::chmod((dir / "tavikOSX.lock").c_str(), 0444);
    const auto next_run_by = [&](bool nobody) {
      if (nobody)
        folder.box.run_as_nobody();
      else
        folder.box.run_as(0, 0);
      ::chmod(dir.c_str(), 0733);
    };

    next_run_by(c.nobody_first);
    harness::LiveRun first = folder.box.start();
    ASSERT_TRUE(first.wait_for("greater glory")) << first.transcript();
    if (!c.at_banner) {
      first.send("\nn\n");
      ASSERT_TRUE(first.wait_for(kAtSave)) << first.transcript();
    }
    std::filesystem::remove(dir / "tavikOSX.lock");

    next_run_by(c.nobody_second);
    auto files = folder.box.files();
    harness::LiveRun second = folder.box.start();
    if (c.at_banner) {
      ASSERT_TRUE(second.wait_for("greater glory")) << second.transcript();
      first.send("\nn\n");
      ASSERT_TRUE(first.wait_for(kAtSave)) << first.transcript();
      files = folder.box.files();
    }
    second.send(RunFolder::whole_run("Second run"));
    const RunResult refused = second.finish();
    EXPECT_EQ(refused.exit_code, 1) << refused.transcript;
    EXPECT_NE(refused.transcript.find(kBusy), std::string::npos) << refused.transcript;
    files["tavikOSX.lock"] = "";
    EXPECT_EQ(folder.box.files(), files);

    first.send(RunFolder::whole_run("First run").substr(3));
    const RunResult done = first.finish();
    EXPECT_EQ(done.exit_code, 0) << done.transcript;
    EXPECT_NE(folder.box.read_file("tavikOSX_out.txt").find("First run"), std::string::npos);
  }
}

// Two users in one folder: root, and nobody, who can write tavik's own files there but cannot
// create the lock file in a folder of mode 0755 (or, when root's run left it behind for root
// alone, cannot open it at all). The run that could not use the lock file locked the folder
// while the other locked the file: both went on, over the same files. So did they where nobody
// may write and search the folder but not read it (mode 0733), and so cannot lock it, and may
// read root's lock file but not write it: nobody's run said the folder cannot be locked; it now
// locks the lock file through a descriptor open for reading.
TEST(TavikRunFolder, RunsOfUsersWithDifferentPermissionsKeepEachOtherOut) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to start a run as a second user";
  const struct {
    const char* what;
    mode_t lock_file;  // the mode of a lock file owned by root that exists (0: none)
    mode_t folder;     // the folder's mode for nobody
    bool nobody_first;
  } cases[] = {
      {"no lock file, nobody's run first", 0, 0755, true},
      {"no lock file, root's run first", 0, 0755, false},
      {"a lock file only root may open, root's run first", 0600, 0755, false},
      {"a folder nobody may not read, root's lock file, root's run first", 0644, 0733, false},
      {"a folder nobody may not read, root's lock file, nobody's run first", 0644, 0733, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunFolder folder;
    const auto& dir = folder.box.dir();
    for (const char* name : {"tavikOSX_out.txt", "tavikOSX_log.txt"}) {
      folder.box.write_file(name, "");
      ::chmod((dir / name).c_str(), 0666);
    }
    if (c.lock_file != 0) {
      folder.box.write_file("tavikOSX.lock", "");
      ::chmod((dir / "tavikOSX.lock").c_str(), c.lock_file);
    }
    // The next run's user, and the folder's mode for nobody.
    const auto next_run_by = [&](bool nobody) {
      if (nobody)
        folder.box.run_as_nobody();
      else
        folder.box.run_as(0, 0);
      ::chmod(dir.c_str(), c.folder);
    };

    next_run_by(c.nobody_first);
    harness::LiveRun first = start_and_hold(folder.box);
    ASSERT_TRUE(first.wait_for(kAtSave)) << first.transcript();

    next_run_by(!c.nobody_first);
    expect_refused(folder.box);
    first.send("/\n");
    EXPECT_EQ(first.finish().exit_code, 0);
  }
}

// The descriptors of process `pid` open on the file or folder `target`.
int descriptors_on(int pid, const std::filesystem::path& target) {
  int count = 0;
  std::error_code ec;
  for (const auto& fd :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code same;
    if (std::filesystem::equivalent(fd.path(), target, same)) ++count;
  }
  return count;
}

// A file system that refuses locks, and the run in a folder on it.
struct RefusedLocks {
  const char* refused;        // FLOCK_REFUSED
  bool as_nobody;             // run by a user who cannot write in the folder
  const char* reason;         // why the run says the folder cannot be locked (none: it holds)
  int lock_file_descriptors;  // held by the run
  bool lock_file = false;     // root's lock file exists (nobody may read it, not write it)
};

// Holds a run of `c` at its last question: it says why the folder cannot be locked, if it
// cannot, and holds open the descriptors of its lock alone; where it holds one, a second run
// is refused.
void expect_locks_as_the_file_system_allows(const RefusedLocks& c) {
  SCOPED_TRACE(std::string(c.refused) + (c.as_nobody ? ", as nobody" : "") +
               (c.lock_file ? ", lock file for reading" : ""));
  RunFolder folder;
  if (c.lock_file) folder.box.write_file("tavikOSX.lock", "");
  if (c.as_nobody) {
    folder.box.run_as_nobody();
    for (const char* name : {"tavikOSX_out.txt", "tavikOSX_log.txt"}) {
      folder.box.write_file(name, "");
      ::chmod((folder.box.dir() / name).c_str(), 0666);
    }
    ::chmod(folder.box.dir().c_str(), 0755);  // tavik's own files writable, the folder not
  }
  const auto env = harness::with_preload({{"FLOCK_REFUSED", c.refused}}, FLOCK_REFUSED);
  harness::LiveRun first = folder.box.start(env);
  ASSERT_TRUE(first.wait_for("greater glory")) << first.transcript();
  first.send("\nn\n");
  ASSERT_TRUE(first.wait_for(kAtSave)) << first.transcript();
  const std::size_t said = first.transcript().find(" cannot be locked (");
  if (c.reason == nullptr) {
    EXPECT_EQ(said, std::string::npos) << first.transcript();
  } else {
    EXPECT_NE(first.transcript().find(" cannot be locked (" + std::string(c.reason) +
                                      "): nothing keeps a second tavik run out of it while "
                                      "this one runs ***"),
              std::string::npos)
        << first.transcript();
  }
  EXPECT_EQ(descriptors_on(first.pid(), folder.box.dir()), 0);
  EXPECT_EQ(descriptors_on(first.pid(), folder.box.dir() / "tavikOSX.lock"),
            c.lock_file_descriptors);

  if (c.lock_file_descriptors > 0) expect_refused(folder.box, env);
  first.send("/\n");
  EXPECT_EQ(first.finish().exit_code, 0);
}

// File systems that refuse locks, as a preloaded library makes them (see flock_refused.cpp).
// Where nothing can be locked the run says so and goes on; where a lock needs a descriptor open
// for writing (a network mount), the lock file is the one lock of every run. A descriptor whose
// lock was refused is closed: the run keeps open only what it holds.
TEST(TavikRunFolder, FileSystemsThatRefuseLocks) {
  const RefusedLocks cases[] = {
      {"all", false, "No locks available", 0},
      {"read-only", false, nullptr, 1},
  };
  for (const RefusedLocks& c : cases) expect_locks_as_the_file_system_allows(c);
}

// The same where a lock needs a descriptor open for writing: a run whose user cannot write the
// lock file has nothing to lock: it says so and goes on, whether the lock file is missing or
// exists for reading only (whose lock, through a descriptor open for reading, such a mount
// refuses: that refusal once stopped the run as a fatal error).
TEST(TavikRunFolder, FileSystemsThatRefuseLocksToAUserWhoCannotWriteTheLockFile) {
  if (const std::string why = harness::second_user_unavailable(); !why.empty()) GTEST_SKIP() << why;
  const RefusedLocks cases[] = {
      {"read-only", true, "Permission denied", 0},
      {"read-only", true, "Permission denied", 0, true},
  };
  for (const RefusedLocks& c : cases) expect_locks_as_the_file_system_allows(c);
}

TEST(TavikStartUp, RunsUnderItsOwnNameWithSleepingThreads) {
  if (std::getenv("OMP_WAIT_POLICY") != nullptr || std::getenv("GOMP_SPINCOUNT") != nullptr)
    GTEST_SKIP() << "the wait policy is set here: tavik has nothing to set";
  RunFolder folder;
  harness::LiveRun run = folder.box.start();
  ASSERT_TRUE(run.wait_for("greater glory")) << run.transcript();
  // Seen at its banner, after the start-up has set the wait policy and started it again.
  EXPECT_EQ(proc_file(run.pid(), "comm"), "tavik\n");
  EXPECT_NE(proc_file(run.pid(), "environ").find(std::string("OMP_WAIT_POLICY=PASSIVE") + '\0'),
            std::string::npos);
  run.send("/\n");
  EXPECT_EQ(run.finish().exit_code, 0);
}

TEST(TavikStartUp, LinkingTheKernelStartsNoProgramAgain) {
  // This test program links tavik's kernel and driver libraries: it runs as itself, never
  // started again through /proc/self/exe (which would show it as "exe").
  std::ifstream in("/proc/self/comm");
  std::string name;
  std::getline(in, name);
  EXPECT_NE(name, "exe");
}

}  // namespace
