// Program-test harness: sandbox folder, fork/exec with piped standard input and output,
// timeout, transcript.
#include "harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace harness {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path bin_path(std::string_view program) { return fs::path(HARNESS_BIN_DIR) / program; }

std::vector<std::pair<std::string, std::string>> with_preload(
    std::vector<std::pair<std::string, std::string>> env, const char* library) {
  env.emplace_back("LD_PRELOAD", library);
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.emplace_back("ASAN_OPTIONS",
                   std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
  return env;
}

namespace {

// Read and run by every user, written by the owner (0755).
constexpr fs::perms kOpenToAll = fs::perms::owner_all | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec;

// A new folder in the temporary folder, its name made from `pattern` (ending in XXXXXX).
fs::path make_temp_folder(const char* pattern) {
  std::string templ = (fs::temp_directory_path() / pattern).string();
  if (mkdtemp(templ.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary folder: " + std::string(strerror(errno)));
  }
  return templ;
}

// Copies `file` into `folder` (once) as a file every user may read and execute; gives the copy.
fs::path shared_copy(const fs::path& file, const fs::path& folder) {
  const fs::path copy = folder / file.filename();
  if (!fs::exists(copy)) {
    fs::copy_file(file, copy);
    fs::permissions(copy, kOpenToAll);
  }
  return copy;
}

}  // namespace

Sandbox::Sandbox(fs::path program, CopyProgram copy) {
  dir_ = make_temp_folder("progtest-XXXXXX");
  if (copy == CopyProgram::Yes) {
    program_ = dir_ / program.filename();
    fs::copy_file(program, program_);
  } else {
    program_ = fs::absolute(program);
  }
}

Sandbox::~Sandbox() {
  std::error_code ec;
  fs::remove_all(dir_, ec);
  if (!shared_dir_.empty()) fs::remove_all(shared_dir_, ec);
}

void Sandbox::write_file(std::string_view name, std::string_view contents) const {
  std::ofstream f(dir_ / name, std::ios::binary);
  f.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!f) throw std::runtime_error("cannot write " + std::string(name));
}

void Sandbox::write_script(std::string_view name, std::string_view body) const {
  fs::create_directories((dir_ / name).parent_path());
  write_file(name, "#!/bin/sh\n" + std::string(body));
  fs::permissions(dir_ / name, fs::perms::owner_all, fs::perm_options::add);
}

std::string Sandbox::read_file(std::string_view name) const {
  std::ifstream f(dir_ / name, std::ios::binary);
  if (!f) {
    ADD_FAILURE() << "file " << name << " is missing in the sandbox";
    return {};
  }
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Sandbox::exists(std::string_view name) const { return fs::exists(dir_ / name); }

std::map<std::string, std::string> Sandbox::files() const {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir_)) {
    const std::string name = e.path().filename().string();
    out[name] = read_file(name);
  }
  return out;
}

// Where the program's standard output goes: the transcript pipe (no path, no special), the
// file `path`, or one of the StandardOutput cases.
struct Sandbox::Output {
  std::string path;
  const StandardOutput* special = nullptr;
};

std::string second_user_unavailable() {
  if (::geteuid() == 0) return {};
  return "needs root, to run a program as a second user or give a file to one";
}

void Sandbox::run_as(unsigned uid, unsigned gid) {
  uid_ = static_cast<int>(uid);
  gid_ = static_cast<int>(gid);
  fs::permissions(dir_, fs::perms::all);
  // The folders above the build may be closed to that user (a checkout in a private folder):
  // a program that runs from the build runs from a copy in a folder every user may read, and so
  // do the libraries preloaded into it (child_env), whether or not the program was copied.
  if (!shared_dir_.empty()) return;
  shared_dir_ = make_temp_folder("progtest-shared-XXXXXX");
  fs::permissions(shared_dir_, kOpenToAll);
  if (program_.parent_path() != dir_) program_ = shared_copy(program_, shared_dir_);
}

void Sandbox::run_as_nobody() {
  const passwd* nobody = getpwnam("nobody");
  run_as(nobody != nullptr ? nobody->pw_uid : 65534, nobody != nullptr ? nobody->pw_gid : 65534);
}

std::vector<std::pair<std::string, std::string>> Sandbox::child_env(
    const std::vector<std::pair<std::string, std::string>>& env) const {
  std::vector<std::pair<std::string, std::string>> out = env;
  if (shared_dir_.empty()) return out;
  for (auto& [name, value] : out) {
    if (name == "LD_PRELOAD") value = shared_copy(value, shared_dir_).string();
  }
  return out;
}

namespace {

// Writing to a program that has stopped reading must give EPIPE, not kill the test.
void ignore_sigpipe_once() {
  static const bool done = [] {
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &sa, nullptr);
    return true;
  }();
  (void)done;
}

// The environment of the child: ours with the overrides applied.
std::vector<std::string> child_environment(
    const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    bool replaced = false;
    for (const auto& [name, value] : env) {
      if (entry.starts_with(name + "=")) replaced = true;
    }
    if (!replaced) out.emplace_back(entry);
  }
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}


// A started program: its process and the pipes to its standard input and from its output.
struct Spawned {
  pid_t pid;
  int to_child;
  int from_child;
};

// What a program is started with: its file and folder, the environment overrides, where its
// standard output goes (the pipe it shares with standard error unless a file path or a special
// case is given), and the user it runs as (-1: the test's own).
struct Start {
  std::string prog;
  std::string dir;
  const std::vector<std::pair<std::string, std::string>>& env;
  std::string stdout_path;
  const StandardOutput* special_stdout;
  int uid;
  int gid;
};

// Starts the program as `start` says.
Spawned spawn(const Start& start) {
  ignore_sigpipe_once();
  const std::vector<std::string> env_strings = child_environment(start.env);
  std::vector<char*> envp;
  for (const std::string& s : env_strings) envp.push_back(const_cast<char*>(s.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(start.prog.c_str()), nullptr};

  int in_pipe[2];
  int out_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Child: only async-signal-safe calls from here to exec. The program starts with the
    // signals it may be sent at their defaults and unblocked, whatever the test process has.
    signal(SIGPIPE, SIG_DFL);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The system calls themselves: they change this thread, the only one the child has.
    if (start.uid >= 0 &&
        (syscall(SYS_setgroups, 0, nullptr) != 0 || syscall(SYS_setgid, start.gid) != 0 ||
         syscall(SYS_setuid, start.uid) != 0)) {
      _exit(126);
    }
    if (chdir(start.dir.c_str()) != 0) _exit(126);
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 2);
    if (start.special_stdout != nullptr && *start.special_stdout == StandardOutput::Closed) {
      close(1);
    } else if (start.special_stdout != nullptr) {
      int unread[2];
      if (pipe(unread) != 0) _exit(126);
      close(unread[0]);
      dup2(unread[1], 1);
      if (unread[1] != 1) close(unread[1]);
    } else if (start.stdout_path.empty()) {
      dup2(out_pipe[1], 1);
    } else {
      const int out = open(start.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (out < 0) _exit(126);
      dup2(out, 1);
      if (out != 1) close(out);
    }
    execve(start.prog.c_str(), argv, envp.data());
    static const char msg[] = "harness: exec failed\n";
    (void)!write(2, msg, sizeof msg - 1);
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  return {pid, in_pipe[1], out_pipe[0]};
}

// Waits for the end of `pid` until `deadline` (killing it then, marked as timed out) and puts
// its exit status or signal into `result`.
void await_exit(pid_t pid, Clock::time_point deadline, RunResult& result) {
  bool killed = false;
  int status = 0;
  for (;;) {
    if (result.timed_out && !killed) {
      kill(pid, SIGKILL);
      killed = true;
    }
    const pid_t w = waitpid(pid, &status, killed ? 0 : WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (Clock::now() >= deadline) result.timed_out = true;
    if (!result.timed_out) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
}

}  // namespace

RunResult Sandbox::run(std::string_view script, std::chrono::milliseconds timeout,
                       const std::vector<std::pair<std::string, std::string>>& env) const {
  return run_with(script, nullptr, timeout, env, {});
}

RunResult Sandbox::run_interrupted(
    std::string_view script, const Interrupt& interrupt, std::chrono::milliseconds timeout,
    const std::vector<std::pair<std::string, std::string>>& env) const {
  return run_with(script, &interrupt, timeout, env, {});
}

RunResult Sandbox::run_with_stdout(
    std::string_view stdout_path, std::string_view script, std::chrono::milliseconds timeout,
    const std::vector<std::pair<std::string, std::string>>& env) const {
  return run_with(script, nullptr, timeout, env, Output{std::string(stdout_path)});
}

RunResult Sandbox::run_with_stdout(
    StandardOutput output, std::string_view script, std::chrono::milliseconds timeout,
    const std::vector<std::pair<std::string, std::string>>& env) const {
  return run_with(script, nullptr, timeout, env, Output{{}, &output});
}

LiveRun Sandbox::start(const std::vector<std::pair<std::string, std::string>>& env) const {
  const auto child_vars = child_env(env);
  const Spawned child =
      spawn(Start{program_.string(), dir_.string(), child_vars, {}, nullptr, uid_, gid_});
  return LiveRun(child.pid, child.to_child, child.from_child);
}

RunResult Sandbox::run_with(std::string_view script, const Interrupt* interrupt,
                            std::chrono::milliseconds timeout,
                            const std::vector<std::pair<std::string, std::string>>& env,
                            const Output& output) const {
  const auto child_vars = child_env(env);
  const Spawned child = spawn(
      Start{program_.string(), dir_.string(), child_vars, output.path, output.special, uid_, gid_});
  const pid_t pid = child.pid;
  int to_child = child.to_child;
  const int from_child = child.from_child;
  fcntl(to_child, F_SETFL, O_NONBLOCK);

  RunResult result;
  const Clock::time_point deadline = Clock::now() + timeout;
  std::size_t written = 0;
  // With an interrupt, standard input stays open after the script: `writing` ends, `to_child`
  // stays open until the end.
  bool writing = !script.empty();
  if (!writing && interrupt == nullptr) {
    close(to_child);
    to_child = -1;
  }
  bool cue_seen = false;
  bool signal_sent = false;
  Clock::time_point signal_due{};
  bool output_open = true;
  char buf[65536];
  while (output_open) {
    const Clock::time_point now = Clock::now();
    if (interrupt != nullptr && !signal_sent) {
      if (!cue_seen && !writing && result.transcript.find(interrupt->cue) != std::string::npos) {
        cue_seen = true;
        signal_due = now + interrupt->delay;
      }
      if (cue_seen && now >= signal_due) {
        kill(pid, interrupt->signal);
        signal_sent = true;
      }
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    if (left <= 0) {
      result.timed_out = true;
      break;
    }
    if (cue_seen && !signal_sent) {
      left = std::min<long long>(
          left, std::chrono::duration_cast<std::chrono::milliseconds>(signal_due - now).count() + 1);
    }
    pollfd fds[2] = {{from_child, POLLIN, 0}, {to_child, POLLOUT, 0}};
    const int nfds = writing ? 2 : 1;
    if (poll(fds, nfds, static_cast<int>(left)) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    if (fds[0].revents != 0) {
      const ssize_t n = read(from_child, buf, sizeof buf);
      if (n > 0) {
        result.transcript.append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        output_open = false;
      }
    }
    if (nfds == 2 && fds[1].revents != 0) {
      const ssize_t n = (fds[1].revents & POLLOUT) != 0
                            ? write(to_child, script.data() + written, script.size() - written)
                            : -1;
      if (n > 0) written += static_cast<std::size_t>(n);
      if (written == script.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        writing = false;
        if (interrupt == nullptr) {
          close(to_child);  // end of the script: the program sees end of input
          to_child = -1;
        }
      }
    }
  }
  if (to_child >= 0) close(to_child);

  // Output closed (or timed out): wait for the exit within what is left of the timeout.
  await_exit(pid, deadline, result);
  close(from_child);
  return result;
}

LiveRun::LiveRun(int pid, int to_child, int from_child)
    : pid_(pid), to_child_(to_child), from_child_(from_child) {}

LiveRun::LiveRun(LiveRun&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      to_child_(std::exchange(other.to_child_, -1)),
      from_child_(std::exchange(other.from_child_, -1)),
      output_open_(other.output_open_),
      transcript_(std::move(other.transcript_)) {}

LiveRun::~LiveRun() {
  if (to_child_ >= 0) close(to_child_);
  if (from_child_ >= 0) close(from_child_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

void LiveRun::send(std::string_view text) {
  std::size_t done = 0;
  while (to_child_ >= 0 && done < text.size()) {
    const ssize_t n = write(to_child_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the program has stopped reading
    done += static_cast<std::size_t>(n);
  }
}

bool LiveRun::collect(std::chrono::milliseconds wait) {
  if (!output_open_) return false;
  pollfd fd{from_child_, POLLIN, 0};
  const int ready = poll(&fd, 1, static_cast<int>(wait.count()));
  if (ready < 0 && errno != EINTR) throw std::runtime_error("poll failed");
  if (ready <= 0) return true;
  char buf[65536];
  const ssize_t n = read(from_child_, buf, sizeof buf);
  if (n > 0) {
    transcript_.append(buf, static_cast<std::size_t>(n));
  } else if (n == 0 || errno != EINTR) {
    output_open_ = false;
  }
  return output_open_;
}

bool LiveRun::wait_for(std::string_view cue, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (transcript_.find(cue) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !collect(left)) return transcript_.find(cue) != std::string::npos;
  }
  return true;
}

RunResult LiveRun::finish(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  if (to_child_ >= 0) close(to_child_);
  to_child_ = -1;
  RunResult result;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      break;
    }
    if (!collect(left)) break;
  }
  await_exit(pid_, deadline, result);
  pid_ = -1;
  result.transcript = transcript_;
  return result;
}

}  // namespace harness
