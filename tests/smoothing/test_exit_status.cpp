// Exit statuses of curvestab and curvefilt: 0 when the run did its job or the user ended it,
// 3 when a stop ends the run early because of its data, 1 on a fatal I/O error (a write error
// reported once, with its reason).
#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <string>

#include "hung_mount.h"
#include "program_run.h"

namespace {

using smoothing_test::contains;
using smoothing_test::kPressReturn;

// Years 1901..1930: A a smooth oscillation, B three values only.
std::string table_text() {
  std::string s = "year A B\n";
  for (int i = 0; i < 30; ++i) {
    const std::string b = (i >= 10 && i < 13) ? std::to_string(i) : "-999";
    s += std::to_string(1901 + i) + " " + std::to_string(10 + (i * 7) % 5) + " " + b + "\n";
  }
  return s;
}

// curvestab and curvefilt leave B out.
const std::string kTooShort =
    "\n *** series 2 (B): 3 years, too few to smooth (at least 4): left out ***\n";

TEST(SmoothingExitStatus, EachStopGivesTheStatusOfHowTheRunEnded) {
  struct Case {
    const char* what;
    const char* program;
    std::string table;
    std::initializer_list<std::string_view> answers;
    std::string shown;  // the console's last text before "Press RETURN"
    int status;
  };
  const Case cases[] = {
      {"curvestab: '/' as the input file", CURVESTAB_PATH, table_text(), {"/", ""}, "==> /\n", 0},
      {"curvestab: the last series done", CURVESTAB_PATH, table_text(),
       {"t.txt", "3", "-999", "20", "30", "10", "1", "1", ""}, "==> 1\n", 0},
      {"curvestab: stabilising spline goes negative (a series without spread)", CURVESTAB_PATH,
       "year A\n1 7\n2 7\n3 7\n4 7\n5 7\n", {"t.txt", "2", "-999", "20", "30", "10", "1", "1", ""},
       "Spline used for variance stabilization goes negative\n", 3},
      {"curvestab: no series long enough to smooth", CURVESTAB_PATH, table_text(),
       {"t.txt", "3", "-999", "20", "30", "10", "2", "2", ""},
       kTooShort + "\n *** no series could be smoothed ***\n", 3},
      {"curvestab: a table without years", CURVESTAB_PATH, "year A B\n", {"t.txt", "3", "-999", ""},
       " *** the series table holds no years ***\n", 3},
      {"curvestab: a number that does not convert", CURVESTAB_PATH, table_text(),
       {"t.txt", "three", ""}, "", 1},
      {"curvefilt: '/' as the input file", CURVEFILT_PATH, table_text(), {"/", ""}, "==> /\n", 0},
      {"curvefilt: the last series done", CURVEFILT_PATH, table_text(),
       {"t.txt", "out.txt", "3", "-999", "10", "n", "n", "1", "2", ""}, "==> 2\n" + kTooShort, 0},
      {"curvefilt: no series long enough to smooth", CURVEFILT_PATH, table_text(),
       {"t.txt", "out.txt", "3", "-999", "10", "n", "n", "2", "2", ""},
       kTooShort + "\n *** no series could be smoothed ***\n", 3},
      {"curvefilt: a table without years", CURVEFILT_PATH, "year A B\n",
       {"t.txt", "out.txt", "3", "-999", ""}, " *** the series table holds no years ***\n", 3},
      {"curvefilt: the listing on a full device", CURVEFILT_PATH, table_text(),
       {"t.txt", "full.txt", "3", "-999", "10", "n", "n", "1", "2", ""},
       "==> 2\n" + kTooShort +
           " *** Fatal I/O error in CLOSE on unit 15 (file 'full.txt'): write failed on "
           "'full.txt': No space left on device\n",
       1},
  };
  for (const Case& c : cases) {
    smoothing_test::Session run(c.program);
    run.write_file("t.txt", c.table);
    ASSERT_EQ(::symlink("/dev/full", (run.dir() / "full.txt").c_str()), 0);
    const harness::RunResult r = run.answer(c.answers);
    EXPECT_FALSE(r.timed_out) << c.what;
    EXPECT_EQ(r.exit_code, c.status) << c.what << "\n" << r.transcript;
    EXPECT_TRUE(contains(r.transcript, c.shown + kPressReturn)) << c.what << "\n" << r.transcript;
  }
}

// An interrupt at a question: status 128 + the signal number, and the console says so; the
// filter listing open at that time is closed.
TEST(SmoothingExitStatus, InterruptAtAQuestion) {
  struct Case {
    const char* program;
    std::string script;
    int signal;
  } cases[] = {
      {CURVESTAB_PATH, "t.txt\n3\n-999\n20\n30\n10\n1\n", SIGTERM},
      {CURVEFILT_PATH, "t.txt\nout.txt\n3\n-999\n10\nn\nn\n1\n", SIGINT},
  };
  for (const Case& c : cases) {
    smoothing_test::Session run(c.program);
    run.write_file("t.txt", table_text());
    const harness::RunResult r = run.run_interrupted(
        c.script, {"What column to end?", c.signal, {}}, std::chrono::seconds(20), {{"DISPLAY", ""}});
    EXPECT_FALSE(r.timed_out) << c.program;
    EXPECT_EQ(r.exit_code, 128 + c.signal) << c.program;
    EXPECT_TRUE(r.transcript.ends_with(std::string("==> \n *** The run was interrupted by SIG") +
                                       sigabbrev_np(c.signal) + " ***\n"))
        << r.transcript;
  }
}

// Fault mended: curvefilt opening its series table on a mount that does not answer (a hard
// network mount whose server hangs) went on waiting after the signal, until SIGKILL. The run
// now ends with 128 + n and says so.
TEST(SmoothingExitStatus, InterruptWhileTheTableWaitsOnAMountThatDoesNotAnswer) {
  std::string why_not;
  const auto mount = harness::HungMount::start({{"t.txt", table_text()}}, why_not);
  if (!mount) GTEST_SKIP() << why_not;
  mount->hold();
  smoothing_test::Session run(CURVEFILT_PATH);
  // A name with "/" in column 1 ends the run: the table is reached through a link.
  ASSERT_EQ(::symlink(mount->path("t.txt").c_str(), (run.dir() / "t.txt").c_str()), 0);
  harness::LiveRun live = run.start({{"DISPLAY", ""}});
  live.send("t.txt\n");
  ASSERT_TRUE(mount->wait_for_request());
  ::kill(live.pid(), SIGHUP);
  const harness::RunResult r = live.finish(std::chrono::seconds(20));
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 128 + SIGHUP);
  EXPECT_TRUE(r.transcript.ends_with("==> t.txt\n *** The run was interrupted by SIGHUP ***\n"))
      << r.transcript;
}

}  // namespace
