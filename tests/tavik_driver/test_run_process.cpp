// tavik as a process among others: one run at a time in a folder (a second run there stops
// before it writes anything; a killed run leaves nothing that blocks the next), and the
// program's own start-up of its threads (it runs under its own name; linking the kernel
// starts nothing again).
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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

std::string proc_file(int pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TavikRunFolder, SecondRunInAHeldFolderStopsBeforeItWritesAnything) {
  RunFolder folder;
  // The first run has opened its listing and started its answer log, and waits at a question.
  harness::LiveRun first = folder.box.start();
  ASSERT_TRUE(first.wait_for("greater glory")) << first.transcript();
  first.send("\nn\n");
  ASSERT_TRUE(first.wait_for("Save intermediate output files?")) << first.transcript();
  const auto before = folder.box.files();
  ASSERT_TRUE(before.count("tavikOSX_out.txt") && before.count("tavikOSX_log.txt"));

  // A whole run started beside it stops at once: no banner, no file touched.
  const RunResult second = folder.box.run(RunFolder::whole_run("Second run"));
  EXPECT_EQ(second.exit_code, 1) << second.transcript;
  EXPECT_NE(second.transcript.find(kBusy), std::string::npos) << second.transcript;
  EXPECT_EQ(second.transcript.find("Tavik December"), std::string::npos) << second.transcript;
  EXPECT_EQ(folder.box.files(), before);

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
