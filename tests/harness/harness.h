// Program-test harness: runs a built program in a fresh temporary folder with scripted
// standard input, a timeout, and access to the files before and after the run.
//
//   harness::Sandbox box(harness::bin_path("untabber"), harness::CopyProgram::Yes);
//   box.write_file("in.txt", "1\t2\n");
//   harness::RunResult r = box.run("in.txt\nout.txt\n...");
//   EXPECT_EQ(r.exit_code, 0);
//   EXPECT_EQ(box.read_file("out.txt"), "...");
//
// The program is started with fork/exec (no shell), its working directory is the sandbox
// folder, standard input is a pipe holding the script (closed after it, so the program sees
// end of input), and standard output and standard error share one pipe: the transcript is
// the console as a user would see it, minus the typed answers.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harness {

// The path of a program built into the build's bin folder.
std::filesystem::path bin_path(std::string_view program);

// The environment entries `env` with `library` preloaded into the program (LD_PRELOAD), for a
// test that changes what a system call does. A sanitizer build, which wants its own runtime
// first among the libraries, is told to accept the preloaded one.
std::vector<std::pair<std::string, std::string>> with_preload(
    std::vector<std::pair<std::string, std::string>> env, const char* library);

// Why a test cannot run a program as a second user here (Sandbox::run_as), nor give a file to
// one, or empty where it can: only root can. Such a test is skipped with this reason:
//   if (const std::string why = harness::second_user_unavailable(); !why.empty())
//     GTEST_SKIP() << why;
std::string second_user_unavailable();

struct RunResult {
  std::string transcript;  // standard output and standard error, in the order written
  int exit_code = -1;      // exit status; -1 when the program was killed by a signal
  int signal = 0;          // the signal that ended the program, 0 if it exited
  bool timed_out = false;  // killed by the harness after the timeout
};

// A signal sent to the program during a run: once the whole script has been written and the
// transcript shows `cue`, `delay` later. Standard input then stays open (the program waits at
// its next question instead of meeting the end of input) until the program has ended.
struct Interrupt {
  std::string cue;
  int signal = 15;  // SIGTERM
  std::chrono::milliseconds delay{0};
};

// Programs that change to their own folder at start must be copied into the sandbox so
// their files land there.
enum class CopyProgram { No, Yes };

// Standard output of a run other than the transcript pipe or a file (Sandbox::run_with_stdout).
enum class StandardOutput {
  Closed,             // closed when the program starts (`program >&-`)
  PipeWithoutReader,  // a pipe whose reader has gone (a pager that was quit)
};

class LiveRun;

class Sandbox {
 public:
  Sandbox(std::filesystem::path program, CopyProgram copy);
  ~Sandbox();  // removes the folder and everything in it
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& dir() const { return dir_; }

  // Files inside the sandbox, by name relative to its folder.
  void write_file(std::string_view name, std::string_view contents) const;
  // A shell script `name` (its folders made) with the commands `body`, executable.
  void write_script(std::string_view name, std::string_view body) const;
  std::string read_file(std::string_view name) const;  // fails the test when missing
  bool exists(std::string_view name) const;
  // Every file of the sandbox folder, by name.
  std::map<std::string, std::string> files() const;

  // Runs the program once with `script` as its standard input. `env` entries (NAME, value)
  // are added to (or replace) the environment. A run longer than `timeout` is killed and
  // reported as timed out (the calling test should fail on it).
  RunResult run(std::string_view script,
                std::chrono::milliseconds timeout = std::chrono::seconds(20),
                const std::vector<std::pair<std::string, std::string>>& env = {}) const;
  // The same, interrupted by a signal (see Interrupt). A run whose cue never shows times out.
  RunResult run_interrupted(std::string_view script, const Interrupt& interrupt,
                            std::chrono::milliseconds timeout = std::chrono::seconds(20),
                            const std::vector<std::pair<std::string, std::string>>& env = {}) const;
  // The same as run(), with standard output going to the file `stdout_path` (such as
  // /dev/full); the transcript then holds standard error only.
  RunResult run_with_stdout(std::string_view stdout_path, std::string_view script,
                            std::chrono::milliseconds timeout = std::chrono::seconds(20),
                            const std::vector<std::pair<std::string, std::string>>& env = {}) const;
  // The same, with standard output closed or a pipe without a reader.
  RunResult run_with_stdout(StandardOutput output, std::string_view script,
                            std::chrono::milliseconds timeout = std::chrono::seconds(20),
                            const std::vector<std::pair<std::string, std::string>>& env = {}) const;
  // From now on the program runs as this user and group, with no other groups (for a test
  // that runs as root and needs the permissions of an ordinary user); the sandbox folder is
  // opened to every user, and a program that runs from the build runs from a copy that every
  // user may read, as do the libraries preloaded into it.
  void run_as(unsigned uid, unsigned gid);
  // run_as the unprivileged user nobody (from the system's users; 65534 where it has none).
  void run_as_nobody();
  // Starts the program and leaves it running, its standard input open for answers sent later
  // (see LiveRun): for runs that meet other runs, or that are looked at while they run.
  LiveRun start(const std::vector<std::pair<std::string, std::string>>& env = {}) const;

 private:
  friend class LiveRun;
  struct Output;
  RunResult run_with(std::string_view script, const Interrupt* interrupt,
                     std::chrono::milliseconds timeout,
                     const std::vector<std::pair<std::string, std::string>>& env,
                     const Output& output) const;
  // The environment overrides `env` as the child gets them: for a run as another user, a
  // preloaded library (LD_PRELOAD) is a copy in shared_dir_.
  std::vector<std::pair<std::string, std::string>> child_env(
      const std::vector<std::pair<std::string, std::string>>& env) const;
  std::filesystem::path dir_;
  std::filesystem::path program_;     // the path that is executed
  std::filesystem::path shared_dir_;  // copies every user may run (run_as), or empty
  int uid_ = -1;                      // the user the program runs as (-1: the test's own)
  int gid_ = -1;
};

// A program started by Sandbox::start(), running in the sandbox folder until its input ends.
//
//   harness::LiveRun first = box.start();
//   ASSERT_TRUE(first.wait_for("==> "));   // at its first question
//   first.send("N\n");
//   harness::RunResult r = first.finish();  // input closed, exit awaited
class LiveRun {
 public:
  LiveRun(LiveRun&& other) noexcept;
  LiveRun& operator=(LiveRun&&) = delete;
  LiveRun(const LiveRun&) = delete;
  LiveRun& operator=(const LiveRun&) = delete;
  ~LiveRun();  // a program still running is killed

  int pid() const { return pid_; }
  // Writes `text` to the program's standard input.
  void send(std::string_view text);
  // Waits until the transcript (standard output and error) shows `cue`; false when it has not
  // by `timeout` or the program's output has ended without it.
  bool wait_for(std::string_view cue, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The transcript so far.
  const std::string& transcript() const { return transcript_; }
  // Closes standard input (end of input for the program) and waits for its end; a run still
  // going after `timeout` is killed and reported as timed out.
  RunResult finish(std::chrono::milliseconds timeout = std::chrono::seconds(20));

 private:
  friend class Sandbox;
  LiveRun(int pid, int to_child, int from_child);
  // Reads what the program has written, waiting at most `wait`; false when its output ended.
  bool collect(std::chrono::milliseconds wait);
  int pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  bool output_open_ = true;
  std::string transcript_;
};

}  // namespace harness
