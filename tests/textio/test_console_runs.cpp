// Whole-program runs on the text layer (a probe program): exit statuses, stop texts, fatal
// I/O errors, units flushed on every path, the console transcript and the program's folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "harness.h"
#include "hung_mount.h"

namespace {

harness::RunResult run_probe(const harness::Sandbox& box, const std::string& script,
                             const std::vector<std::pair<std::string, std::string>>& env = {}) {
  harness::RunResult r = box.run(script, std::chrono::seconds(20), env);
  EXPECT_FALSE(r.timed_out);
  return r;
}

// Each way a run ends gives its exit status; its text is shown and the files are complete.
TEST(ProgramRuns, EachEndOfARunGivesItsExitStatusWithFlushedFiles) {
  struct Case {
    const char* end;    // the last command
    const char* shown;  // the console's last line
    int status;
  } cases[] = {
      {"stop All done", "All done", 0},
      {"stopfailed No models", "No models", 3},
      {"write 7 lost", " *** Fatal I/O error in WRITE on unit 7: unit 7 is not connected", 1},
      {"internal", " *** The run ended on an internal error: probe fault", 2},
  };
  for (const Case& c : cases) {
    harness::Sandbox box(TEXTIO_PROBE, harness::CopyProgram::No);
    const std::string start = "open 18 out.txt\nwrite 18 first\nwrite 18 second\n";
    harness::RunResult r = run_probe(box, start + c.end + "\n");
    EXPECT_EQ(r.exit_code, c.status) << c.end;
    EXPECT_EQ(r.transcript, start + c.end + "\n" + c.shown + "\n");
    EXPECT_EQ(box.read_file("out.txt"), "first\nsecond\n") << c.end;
  }
}

TEST(ProgramRuns, FatalIoErrorExitsNonZeroNamingStatementAndUnitWithFlushedFiles) {
  harness::Sandbox box(TEXTIO_PROBE, harness::CopyProgram::No);
  harness::RunResult r = run_probe(box, "open 6 listing.txt\nwrite 6 kept\nint\nx1\n");
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.transcript.find("\n *** Fatal I/O error in READ on the console:"), std::string::npos)
      << r.transcript;
  EXPECT_EQ(box.read_file("listing.txt"), "kept\n");
}

// A write to a full device is reported once, with its reason, naming the statement, unit and
// file, before any stop text that says the job was done; a stop text of a failed run stays.
TEST(ProgramRuns, WriteErrorIsReportedOnceBeforeTheStopText) {
  const std::string close_error =
      " *** Fatal I/O error in CLOSE on unit 18 (file '/dev/full'): write failed on '/dev/full': "
      "No space left on device\n";
  const std::string write_error =
      " *** Fatal I/O error in WRITE on unit 18 (file '/dev/full'): write failed on '/dev/full': "
      "No space left on device\n";
  struct Case {
    const char* what;
    std::string commands;
    std::string shown;  // the console after the commands
  } cases[] = {
      {"a short file, failing at its close by the stop", "write 18 line\nstop All done\n",
       close_error},
      {"a short file, failing at its close by the program", "write 18 line\nclose 18\n",
       close_error},
      {"a failed run's stop text stays", "write 18 line\nstopfailed No models\n",
       close_error + "No models\n"},
      {"a long file, failing at a write", "many 40000 18 " + std::string(70, 'x') + "\n",
       write_error},
  };
  for (const Case& c : cases) {
    harness::Sandbox box(TEXTIO_PROBE, harness::CopyProgram::No);
    const std::string script = "open 18 /dev/full\n" + c.commands;
    harness::RunResult r = run_probe(box, script);
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_EQ(r.transcript, script + c.shown) << c.what;
  }
}

// A run of the probe interrupted at its cue.
struct InterruptCase {
  const char* what;
  std::string script;
  std::string cue;
  int signal;
};

// The record the probe writes in a long run of writes.
const std::string kLongLine(70, 'x');

// Runs `c` after the probe opened unit 18 and wrote its first record: the run ends with
// 128 + the signal and the interrupt line, and the file holds whole records only.
void expect_units_closed_whole(const InterruptCase& c) {
  harness::Sandbox box(TEXTIO_PROBE, harness::CopyProgram::No);
  const std::string script = "open 18 out.txt\nwrite 18 first\n" + c.script;
  harness::RunResult r = box.run_interrupted(
      script, {c.cue, c.signal, std::chrono::milliseconds(200)}, std::chrono::seconds(20));
  EXPECT_FALSE(r.timed_out) << c.what;
  EXPECT_EQ(r.exit_code, 128 + c.signal) << c.what;
  EXPECT_TRUE(r.transcript.ends_with("\n" + std::string(" *** The run was interrupted by SIG") +
                                     sigabbrev_np(c.signal) + " ***\n"))
      << c.what << "\n" << r.transcript;
  const std::string out = box.read_file("out.txt");
  ASSERT_TRUE(out.starts_with("first\n")) << c.what;
  const std::string rest = out.substr(6);
  EXPECT_EQ(rest.size() % (kLongLine.size() + 1), 0u) << c.what;
  for (std::size_t p = 0; p < rest.size(); p += kLongLine.size() + 1) {
    ASSERT_EQ(rest.substr(p, kLongLine.size() + 1), kLongLine + "\n") << c.what << " at byte " << p;
  }
}

// SIGINT, SIGTERM and SIGHUP at a question, during a computation and during a long run of
// writes: the files hold every whole record written, the console says the run was interrupted,
// and the exit status is 128 + the signal number.
TEST(ProgramRuns, InterruptClosesTheUnitsWithWholeRecords) {
  const InterruptCase cases[] = {
      {"SIGINT at a question", "ask\n", "==> ", SIGINT},
      {"SIGTERM at a question", "ask\n", "==> ", SIGTERM},
      {"SIGHUP at a question", "ask\n", "==> ", SIGHUP},
      {"SIGTERM during a computation", "write -1 computing\ncompute 20\n", "computing", SIGTERM},
      {"SIGINT during writes", "write -1 writing\ntrickle 100000 18 " + kLongLine + "\n", "writing",
       SIGINT},
  };
  for (const InterruptCase& c : cases) expect_units_closed_whole(c);
}

// The same for SIGTERM during a read that waits: the kernel's log, whose read waits for the next
// message once every one is read.
TEST(ProgramRuns, InterruptDuringAReadThatWaitsClosesTheUnitsWithWholeRecords) {
  const int kernel_log = ::open("/dev/kmsg", O_RDWR | O_CLOEXEC);
  if (kernel_log < 0) {
    GTEST_SKIP() << "the kernel's log /dev/kmsg cannot be opened here (" << std::strerror(errno)
                 << "): a read that waits needs it";
  }
  ::close(kernel_log);
  expect_units_closed_whole({"SIGTERM during a read that waits",
                             "open 3 /dev/kmsg\nwrite -1 reading\nrecords 3\n", "reading",
                             SIGTERM});
}

// Fault mended: an open or a read that waits on a mount that does not answer (a hard network
// mount whose server hangs) waits where only a fatal signal ends it, so the wake of the
// interrupt could not end it, and the run went on waiting after the signal until SIGKILL. The
// run now ends with 128 + n all the same, the records written before whole in their file and
// the interrupt line on the console.
TEST(ProgramRuns, InterruptWhileAnOpenOrAReadWaitsOnAMountThatDoesNotAnswer) {
  const std::string line(70, 'x');
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += line + "\n";
  struct Case {
    const char* what;
    bool opened;  // the file is opened before the server stops answering, and then read
    int signal;
  } cases[] = {
      {"an open", false, SIGTERM},
      {"a read", true, SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why_not;
    const auto mount = harness::HungMount::start({{"data.txt", "1 2 3\n4 5 6\n"}}, why_not);
    if (!mount) GTEST_SKIP() << why_not;
    const std::string data = mount->path("data.txt").string();
    harness::Sandbox box(TEXTIO_PROBE, harness::CopyProgram::No);
    harness::LiveRun run = box.start();
    run.send("open 18 out.txt\nmany 1000 18 " + line + "\n" +
             (c.opened ? "openold 3 " + data + "\n" : "") + "write -1 ready\n");
    ASSERT_TRUE(run.wait_for("\nready\n"));  // the line written, not its command echoed
    mount->hold();
    const std::string held = c.opened ? "records 3" : "openold 3 " + data;  // it waits
    run.send(held + "\n");
    ASSERT_TRUE(mount->wait_for_request());
    ::kill(run.pid(), c.signal);
    const harness::RunResult r = run.finish(std::chrono::seconds(20));
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 128 + c.signal);
    EXPECT_TRUE(r.transcript.ends_with("ready\n" + held + "\n *** The run was interrupted by SIG" +
                                       sigabbrev_np(c.signal) + " ***\n"))
        << r.transcript;
    EXPECT_TRUE(box.read_file("out.txt") == lines)
        << box.read_file("out.txt").size() << " bytes instead of " << lines.size();
  }
}

// True once a thread of process `pid` waits in a write to a full pipe.
bool waits_on_a_full_pipe(int pid) {
  std::error_code ec;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::string wchan;
    std::ifstream(task.path() / "wchan") >> wchan;
    // "pipe_write", or "anon_pipe_write" on newer kernels.
    if (wchan.find("pipe_write") != std::string::npos) return true;
  }
  return false;
}

// Fault mended: a console write that waited for a reader that is alive but does not read (a
// pager left on its first screen) held the unit lock, and an interrupt did nothing until the
// reader went. The write is woken: the run ends with 128 + n while the reader still does not
// read, its file closed whole, and the interrupt line, which the full console cannot take, is
// not written. (The bounds only say that it ends at all; bench/textio measures how soon.)
TEST(ProgramRuns, InterruptWhileTheConsolePipeIsFull) {
  harness::Sandbox box(TEXTIO_PROBE, harness::CopyProgram::No);
  harness::LiveRun run = box.start();  // its transcript pipe is not read until the end
  const std::string line(70, 'x');
  run.send("open 18 out.txt\nmany 1000 18 " + line + "\nmany 5000 -1 " + line + "\n");
  const auto now = [] { return std::chrono::steady_clock::now(); };
  const auto waiting_by = now() + std::chrono::seconds(20);
  while (!waits_on_a_full_pipe(run.pid()) && now() < waiting_by)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(waits_on_a_full_pipe(run.pid()));
  ::kill(run.pid(), SIGTERM);
  const auto sent = now();
  siginfo_t ended{};
  while (::waitid(P_PID, static_cast<id_t>(run.pid()), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         ended.si_pid == 0 && now() < sent + std::chrono::seconds(20))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_NE(ended.si_pid, 0) << "still running 20 seconds after SIGTERM";
  const harness::RunResult r = run.finish(std::chrono::seconds(20));
  EXPECT_EQ(r.exit_code, 128 + SIGTERM);
  EXPECT_EQ(r.transcript.find("interrupted"), std::string::npos);
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += line + "\n";
  EXPECT_EQ(box.read_file("out.txt"), lines);
}

// Fault mended: a SIGURG from outside (not an interrupt) while a console write waited on a full
// pipe cut the console: the write failed with EINTR, and the run ended with exit status 1 and
// "The console output cannot be written (Interrupted system call)". The write goes on where it
// was, and the transcript is whole.
TEST(ProgramRuns, AnOutsideSigurgWhileTheConsolePipeIsFullLeavesTheConsoleWhole) {
  harness::Sandbox box(TEXTIO_PROBE, harness::CopyProgram::No);
  harness::LiveRun run = box.start();  // its transcript pipe is not read until the end
  const std::string line(70, 'x');
  const std::string many = "many 5000 -1 " + line + "\n";
  run.send(many + "stop All done\n");
  const auto now = [] { return std::chrono::steady_clock::now(); };
  const auto waiting_by = now() + std::chrono::seconds(20);
  while (!waits_on_a_full_pipe(run.pid()) && now() < waiting_by)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(waits_on_a_full_pipe(run.pid()));
  for (int i = 0; i < 3; ++i) {
    ::kill(run.pid(), SIGURG);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const harness::RunResult r = run.finish(std::chrono::seconds(20));
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
  std::string lines;
  for (int i = 0; i < 5000; ++i) lines += line + "\n";
  const std::string whole = many + lines + "stop All done\nAll done\n";
  EXPECT_TRUE(r.transcript == whole)
      << r.transcript.size() << " bytes instead of " << whole.size() << ", ending with\n"
      << r.transcript.substr(r.transcript.size() > 300 ? r.transcript.size() - 300 : 0);
}

TEST(ProgramRuns, WriteToAnUnconnectedUnitIsFatal) {
  harness::Sandbox box(TEXTIO_PROBE, harness::CopyProgram::No);
  harness::RunResult r = run_probe(box, "write 7 lost\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.transcript.find(" *** Fatal I/O error in WRITE on unit 7: unit 7 is not connected"),
            std::string::npos)
      << r.transcript;
}

TEST(ProgramRuns, EndOfConsoleInputEndsTheRunAfterThePrompt) {
  harness::Sandbox box(TEXTIO_PROBE, harness::CopyProgram::No);
  harness::RunResult r = run_probe(box, "ask\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.transcript,
            "ask\n\n Number of columns                          ==> \n"
            " *** Fatal I/O error in READ on the console: end of console input\n");
}

TEST(ProgramRuns, TranscriptReadsLikeTheConsoleWindow) {
  harness::Sandbox box(TEXTIO_PROBE, harness::CopyProgram::No);
  harness::RunResult r = run_probe(box, "ask\n12\npause\n\nstopblank\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.transcript,
            "ask\n\n Number of columns                          ==> 12\n got    12\n"
            "pause\n <ret> to continue\n\nstopblank\n");
}

TEST(ProgramRuns, PressReturnAtTheEnd) {
  harness::Sandbox box(TEXTIO_PROBE, harness::CopyProgram::No);
  harness::RunResult r = run_probe(box, "stop Bye\n", {{"PROBE_PRESS_RETURN", "1"}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.transcript, "stop Bye\nBye\nPress RETURN to quit the program.\n");
}

TEST(ProgramRuns, WorkingFolderBecomesTheProgramsFolder) {
  harness::Sandbox box(TEXTIO_PROBE, harness::CopyProgram::Yes);
  std::string folder = std::filesystem::canonical(box.dir()).string();
  harness::RunResult r = run_probe(box, "pwd\nstopblank\n", {{"PROBE_CHDIR", "1"}});
  EXPECT_EQ(r.transcript, "pwd\n" + folder + "\nstopblank\n");
  harness::Sandbox other(TEXTIO_PROBE, harness::CopyProgram::No);
  harness::RunResult r2 = run_probe(other, "pwd\nstopblank\n", {{"PROBE_CHDIR", "1"}});
  std::string probe_folder =
      std::filesystem::canonical(std::filesystem::path(TEXTIO_PROBE)).parent_path().string();
  EXPECT_EQ(r2.transcript, "pwd\n" + probe_folder + "\nstopblank\n");
}

}  // namespace
