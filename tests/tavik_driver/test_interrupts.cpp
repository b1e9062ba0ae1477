// Interrupted tavik runs: SIGTERM or SIGINT at a question (also the one asked again after a
// FIFO given as a data file), or during a long computation, leaves an answer log with every
// answer given (it replays up to that question) and a listing of whole lines; the exit status
// is 128 + the signal number. Even SIGKILL leaves the whole log.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <string>

#include "harness.h"
#include "listing_text.h"
#include "run_series_data.h"

namespace {

using harness::CopyProgram;
using harness::Interrupt;
using harness::RunResult;
using harness::Sandbox;
using namespace listing_text;

// Data stored by series (see run_series_data.h) of smooth synthetic values.
std::string data_file(const std::string& title, int n_series, int first, int n_years) {
  return run_series_data::data_file(title, n_series, first, n_years, [](int s, int y) {
    return 1.0 + 0.4 * std::sin(1.7 * y + 3.1 * s) + 0.25 * std::cos(0.37 * y * (s + 1));
  });
}

std::string interrupted_by(int signal) {
  return std::string(" *** The run was interrupted by SIG") + sigabbrev_np(signal) + " ***\n";
}

// Predictors: 3 series 1901-1960; predictands: 2 series 1921-1970.
const std::string kStart = "\nn\ny\nn\nInterrupted\n";
const std::string kSets = "pred.txt\n4\n\n3\nY\n1901\n1960\n(10f6.2)\n\nn\nn\n"
                          "dep.txt\n4\n\n2\nY\n1921\n1970\n(10f6.2)\n\nn\nn\n";

void put_small_sets(const Sandbox& box) {
  box.write_file("pred.txt", data_file("Predictor", 3, 1901, 60));
  box.write_file("dep.txt", data_file("Predictand", 2, 1921, 50));
}

// Fault mended: an interrupt left the answer log and the listing empty, so the run could not
// be replayed.
// SIGKILL cannot be caught: the answer log, written through, still holds every answer.
TEST(TavikInterrupts, AtAQuestionTheLogReplaysUpToThatQuestion) {
  for (int signal : {SIGTERM, SIGINT, SIGKILL}) {
    Sandbox box(harness::bin_path("tavik"), CopyProgram::No);
    put_small_sets(box);
    const RunResult r = box.run_interrupted(
        kStart + kSets, Interrupt{"Enter the calibration period:", signal, {}});
    ASSERT_FALSE(r.timed_out);
    const std::string log = box.read_file("tavikOSX_log.txt");
    EXPECT_TRUE(log.ends_with(" Lead or lag predictands             n\n")) << log;
    const std::string listing = box.read_file("tavikOSX_out.txt");
    if (signal == SIGKILL) {
      EXPECT_EQ(r.signal, SIGKILL);
    } else {
      EXPECT_EQ(r.exit_code, 128 + signal);
      EXPECT_TRUE(r.transcript.ends_with("First year                              ==> \n" +
                                         interrupted_by(signal)))
          << r.transcript;
      EXPECT_TRUE(listing.ends_with("\n"));
    }

    // The replay reads every answer, asks nothing, and ends at the end of the log there.
    Sandbox again(harness::bin_path("tavik"), CopyProgram::No);
    put_small_sets(again);
    again.write_file("old.txt", log);
    const RunResult p = again.run("\ny\nold.txt\n");
    EXPECT_EQ(p.exit_code, 1);
    EXPECT_TRUE(p.transcript.ends_with(
        " *** Fatal I/O error in READ on unit 10 (file 'old.txt', line " +
        std::to_string(lines_of(log).size()) + "): End of file\n"))
        << p.transcript;
    if (signal == SIGKILL) continue;  // its listing was never flushed
    auto a = lines_of(again.read_file("tavikOSX_out.txt"));
    auto b = lines_of(listing);
    ASSERT_EQ(a.size(), b.size());
    a[1] = b[1];  // the old log file line
    EXPECT_EQ(a, b);
  }
}

// During screen's regressions (half a minute of work, interrupted half a second after its last
// question): the log holds every answer, the listing ends with a whole line.
TEST(TavikInterrupts, DuringALongComputationFilesEndWithWholeLines) {
  Sandbox box(harness::bin_path("tavik"), CopyProgram::No);
  box.write_file("pred.txt", data_file("Predictor", 250, 1801, 200));
  box.write_file("dep.txt", data_file("Predictand", 40, 1901, 100));
  const std::string script = "\nn\nn\nn\nLong run\npred.txt\n4\n\n250\nY\n1801\n2000\n(10f6.2)\n\n"
                             "n\nn\ndep.txt\n4\n\n40\nY\n1901\n2000\n(10f6.2)\n\nn\nn\n1931\n2000\n"
                             "1\n0.05\n2\n4\n1\n0\nS\n";
  const RunResult r = box.run_interrupted(
      script,
      Interrupt{"Long (L) or Short (S) regression output", SIGTERM, std::chrono::milliseconds(500)},
      std::chrono::seconds(60));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 128 + SIGTERM);
  EXPECT_TRUE(r.transcript.ends_with("\n" + interrupted_by(SIGTERM))) << r.transcript;
  EXPECT_EQ(r.transcript.find("Finished"), std::string::npos);
  const std::string log = box.read_file("tavikOSX_log.txt");
  EXPECT_TRUE(log.ends_with(" Regression output length:           S\n")) << log;
  const std::string listing = box.read_file("tavikOSX_out.txt");
  EXPECT_GT(listing.size(), 0u);
  EXPECT_TRUE(listing.ends_with("\n"));
}

// Fault mended: an interrupt waited for the unit lock, which an open blocked on a FIFO that no
// one writes held, so the run went on until a writer came (and then ended on the read of the
// FIFO with status 1). The predictor file is such a FIFO, which the run cannot open for writing
// (as root, the run is made as an ordinary user to that end): it is now refused at once, before
// any open waits for a writer, and the name is asked again; an interrupt at that question ends
// the run as at any other.
TEST(TavikInterrupts, AFifoAsADataFileIsRefusedWithoutWaitingAndTheRunEndsAtTheNextQuestion) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    Sandbox box(harness::bin_path("tavik"), CopyProgram::No);
    ASSERT_EQ(mkfifo((box.dir() / "pred.txt").c_str(), 0444), 0);
    if (geteuid() == 0) box.run_as_nobody();
    const std::string asked_again = "*** cannot open 'pred.txt': it is a FIFO, and the program "
                                    "reads regular files only ***\n\n Enter your predictor file "
                                    "name             ==> ";
    const RunResult r = box.run_interrupted(kStart + "pred.txt\n",
                                            Interrupt{asked_again, signal, {}},
                                            std::chrono::seconds(20));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 128 + signal);
    EXPECT_TRUE(r.transcript.ends_with("==> pred.txt\n\n " + asked_again + "\n" +
                                       interrupted_by(signal)))
        << r.transcript;
    const std::string log = box.read_file("tavikOSX_log.txt");
    EXPECT_TRUE(log.ends_with(" File name:                       pred.txt" + std::string(32, ' ') +
                              "\n"))
        << log;
    EXPECT_NE(box.read_file("tavikOSX_out.txt").find("Title: Interrupted"), std::string::npos);
  }
}

}  // namespace
