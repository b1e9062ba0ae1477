// Tests of the program-test harness, driving a small scripted probe program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

// The ten-second limit turns a probe that stops responding into a failed check instead of a stuck
// test run.
harness::RunResult run_probe(const harness::Sandbox& box, const std::string& script) {
  return box.run(script, std::chrono::seconds(10));
}

TEST(Harness, TranscriptHoldsOutputAndErrorsInOrderAndTheExitStatus) {
  harness::Sandbox box(HARNESS_PROBE, harness::CopyProgram::No);
  // The probe flushes after every line, so the two streams interleave in script order. It returns
  // at "exit 3", so neither "never" nor the closing "eof" appears.
  harness::RunResult r = run_probe(box, "say one\nerr two\nsay three\nexit 3\nsay never\n");
  EXPECT_EQ(r.transcript, "one\ntwo\nthree\n");
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.signal, 0);
  EXPECT_FALSE(r.timed_out);
}

TEST(Harness, EndOfScriptIsEndOfInput) {
  harness::Sandbox box(HARNESS_PROBE, harness::CopyProgram::No);
  EXPECT_EQ(run_probe(box, "say a\n").transcript, "a\neof\n");
  EXPECT_EQ(run_probe(box, "").transcript, "eof\n");
}

TEST(Harness, FilesBeforeAndAfterLiveInTheSandboxFolder) {
  harness::Sandbox box(HARNESS_PROBE, harness::CopyProgram::No);
  box.write_file("in.txt", "given\n");
  harness::RunResult r = run_probe(box, "pwd\ncat in.txt\nwrite out.txt made\n");
  // The probe prints its resolved working directory, so the sandbox path is made canonical too;
  // otherwise a symlink in the temporary path would make them differ.
  EXPECT_EQ(r.transcript, fs::canonical(box.dir()).string() + "\ngiven\neof\n");
  EXPECT_TRUE(box.exists("out.txt"));
  EXPECT_EQ(box.read_file("out.txt"), "made\n");
  EXPECT_FALSE(box.exists("other.txt"));
}

TEST(Harness, CopiedProgramRunsFromTheSandbox) {
  // Declared outside the block so that the path outlives the sandbox, whose destructor must have
  // run before the last check.
  fs::path dir;
  {
    harness::Sandbox box(HARNESS_PROBE, harness::CopyProgram::Yes);
    dir = box.dir();
    // "self" reports the folder of the running executable, not the working directory, so it tells
    // a copied program from one started in place.
    EXPECT_EQ(run_probe(box, "self\n").transcript, fs::canonical(dir).string() + "\neof\n");
  }
  EXPECT_FALSE(fs::exists(dir)) << "the sandbox folder is removed";
}

TEST(Harness, EnvironmentOverrides) {
  harness::Sandbox box(HARNESS_PROBE, harness::CopyProgram::No);
  harness::RunResult r = box.run("env TABSIZE\n", std::chrono::seconds(10), {{"TABSIZE", "0"}});
  EXPECT_EQ(r.transcript, "0\neof\n");
}

TEST(Harness, HangingProgramIsKilledAtTheTimeout) {
  harness::Sandbox box(HARNESS_PROBE, harness::CopyProgram::No);
  harness::RunResult r = box.run("say started\nhang\n", std::chrono::milliseconds(300));
  EXPECT_TRUE(r.timed_out);
  // "started" was flushed before the hang, so it survives the kill; "eof" is missing because the
  // probe never gets back to reading input.
  EXPECT_EQ(r.transcript, "started\n");
  EXPECT_EQ(r.exit_code, -1);
}

TEST(Harness, UnreadScriptDoesNotBlockAProgramThatExits) {
  harness::Sandbox box(HARNESS_PROBE, harness::CopyProgram::No);
  // 4 << 20 gives 4194304 characters with no newline, nearly all still unread when the probe
  // returns at its first line.
  std::string script = "exit 0\n" + std::string(4 << 20, 'x');
  harness::RunResult r = run_probe(box, script);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
}

TEST(Harness, StandardOutputToAFileLeavesStandardErrorInTheTranscript) {
  harness::Sandbox box(HARNESS_PROBE, harness::CopyProgram::No);
  harness::RunResult r = box.run_with_stdout((box.dir() / "out.txt").string(),
                                             "say one\nerr two\nexit 4\n");
  EXPECT_EQ(r.transcript, "two\n");
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(box.read_file("out.txt"), "one\n");
}

TEST(Harness, LiveRunTakesAnswersWhileItRuns) {
  harness::Sandbox box(HARNESS_PROBE, harness::CopyProgram::No);
  harness::LiveRun run = box.start({{"TABSIZE", "3"}});
  EXPECT_GT(run.pid(), 0);
  run.send("say ready\n");
  ASSERT_TRUE(run.wait_for("ready\n"));
  // This text never comes, so the wait runs to its limit, which is kept short.
  EXPECT_FALSE(run.wait_for("never", std::chrono::milliseconds(50)));
  run.send("env TABSIZE\n");
  ASSERT_TRUE(run.wait_for("3\n"));
  const harness::RunResult r = run.finish();
  // The "eof" shows that finish() closes the input, since the probe prints it only once its input
  // ends.
  EXPECT_EQ(r.transcript, "ready\n3\neof\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(r.timed_out);
}

}  // namespace
