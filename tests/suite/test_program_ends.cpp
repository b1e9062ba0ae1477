// How a run of each of the five programs ends when the world around it fails: a signal that
// comes after the job is done (a batch system's SIGTERM at the last pause) ends the program
// with the run's own status and no interrupt line; a console that cannot be written (standard
// output on a full device, a pipe whose reader has gone, standard output closed) is reported
// once on standard error, the run still writes every file, and it ends with status 1.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

std::string example(const std::string& name) {
  std::ifstream in(std::string(EXAMPLES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One job of a program on the bundled example data.
struct Job {
  const char* program;
  std::vector<std::string> inputs;   // example files (relative to examples/) copied in
  std::string answers;               // every answer up to the last pause, which is not answered
  std::vector<std::string> results;  // the files the job writes
  std::string done;                  // the console text once the job is done
};

const char* kPressReturn = "Press RETURN to quit the program.";

std::vector<Job> jobs() {
  return {
      {"tavik", {"tavik/tree_indices.txt", "tavik/summer_pdsi.txt"},
       example("tavik/answers.script"),
       {"tavikOSX_out.txt", "tavikOSX_log.txt", "tavikOSX_npw_recons_col.txt",
        "tavikOSX_calver_npw_all.txt"},
       "Finished with non-prewhitened tavikOSX reconstructions"},
      {"untabber", {"example_tabbed.txt"},
       "example_tabbed.txt\nout.txt\nM\nY\n1\n5\n(i5,4f8.2)\nY\n", {"out.txt"}, kPressReturn},
      {"gridclip", {"Dummy_XY_Coordinates.txt", "Dummy_Reconstructions.txt"},
       "45\n35\n10\n-10\ny\nSpain\nn\nn\n10\n\nn\nc\n\n",
       {"Spain_XY.txt", "Spain_ALL.txt", "Spain_AVG.txt"}, kPressReturn},
      {"curvestab", {"example_series.txt"}, "example_series.txt\n4\n-999\n20\n30\n10\n1\n3\n", {},
       kPressReturn},
      {"curvefilt", {"example_series.txt"}, "example_series.txt\nout.txt\n4\n-999\n20\nn\nn\n1\n3\n",
       {"out.txt"}, kPressReturn},
  };
}

// No plot window: the plots go to the null device.
const std::vector<std::pair<std::string, std::string>> kNoDisplay = {{"DISPLAY", ""}};

// A sandbox for the job with its input files; tavik works in the current folder, the others
// in their own, so they are copied in.
std::unique_ptr<harness::Sandbox> sandbox_for(const Job& job) {
  const bool own_folder = std::string(job.program) != "tavik";
  auto box = std::make_unique<harness::Sandbox>(
      harness::bin_path(job.program),
      own_folder ? harness::CopyProgram::Yes : harness::CopyProgram::No);
  for (const std::string& input : job.inputs)
    box->write_file(input.substr(input.find_last_of('/') + 1), example(input));
  return box;
}

// The job run with every answer and the last pause answered, on a working console: every file
// of its folder, by name.
std::map<std::string, std::string> plain_folder(const Job& job) {
  const auto box = sandbox_for(job);
  const harness::RunResult r = box->run(job.answers + "\n", std::chrono::seconds(60), kNoDisplay);
  EXPECT_EQ(r.exit_code, 0) << job.program << "\n" << r.transcript;
  EXPECT_NE(r.transcript.find(job.done), std::string::npos) << job.program << "\n" << r.transcript;
  for (const std::string& name : job.results) EXPECT_TRUE(box->exists(name)) << name;
  return box->files();
}

// tavik ends at once after its stop text: a signal would mostly come to a process that has
// already ended. So it is held alive at the very end of its exit (a library preloaded for the
// test, which says so on standard error) and the signal comes then, to a run that is over.
const char* kHeldAtExit = "[held at exit]";

std::vector<std::pair<std::string, std::string>> held_at_exit_env() {
  return harness::with_preload(kNoDisplay, HELD_AT_EXIT);
}

// The signal comes 50 ms after the job is done: the four programs then wait at their last
// pause, tavik is held at the end of its exit.
TEST(ProgramEnds, ASignalAfterTheJobIsDoneEndsWithTheRunsStatusAndNoInterruptLine) {
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  int k = 0;
  for (const Job& job : jobs()) {
    const auto expected = plain_folder(job);
    const int sig = signals[k++ % 3];
    SCOPED_TRACE(std::string(job.program) + ", SIG" + sigabbrev_np(sig));
    const bool held = std::string(job.program) == "tavik";
    const auto box = sandbox_for(job);
    const harness::RunResult r = box->run_interrupted(
        job.answers, {held ? kHeldAtExit : job.done, sig, std::chrono::milliseconds(50)},
        std::chrono::seconds(60), held ? held_at_exit_env() : kNoDisplay);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.transcript;
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.transcript.find(job.done), std::string::npos) << r.transcript;
    EXPECT_EQ(r.transcript.find("interrupted"), std::string::npos) << r.transcript;
    EXPECT_EQ(box->files(), expected);
  }
}

// Standard output that cannot be written, and the reason the one report gives.
struct DeadConsole {
  const char* name;
  std::optional<harness::StandardOutput> output;  // none: the full device /dev/full
  const char* reason;
};

const DeadConsole kDeadConsoles[] = {
    {"a full device", std::nullopt, "No space left on device"},
    {"a pipe whose reader has gone", harness::StandardOutput::PipeWithoutReader, "Broken pipe"},
    // No file the run opens may take its descriptor: it would receive the console transcript.
    {"closed", harness::StandardOutput::Closed, "Bad file descriptor"},
};

TEST(ProgramEnds, AConsoleThatCannotBeWrittenIsReportedOnceAndTheFilesAreWhole) {
  for (const Job& job : jobs()) {
    const auto expected = plain_folder(job);
    for (const DeadConsole& dead : kDeadConsoles) {
      SCOPED_TRACE(std::string(job.program) + ", standard output " + dead.name);
      const auto box = sandbox_for(job);
      // The transcript holds standard error only: the one report.
      const std::string script = job.answers + "\n";
      const harness::RunResult r =
          dead.output ? box->run_with_stdout(*dead.output, script, std::chrono::seconds(60),
                                             kNoDisplay)
                      : box->run_with_stdout("/dev/full", script, std::chrono::seconds(60),
                                             kNoDisplay);
      EXPECT_FALSE(r.timed_out);
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.signal, 0);
      EXPECT_EQ(r.transcript, std::string(" *** The console output cannot be written (") +
                                  dead.reason +
                                  "): the run goes on and writes its files, but its console "
                                  "transcript is lost and it ends with exit status 1 ***\n");
      EXPECT_EQ(box->files(), expected);
    }
  }
}

}  // namespace
