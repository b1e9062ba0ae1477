// X displays of the plot tests: the name of a display that nothing serves, and a private
// X server (Xvfb) that a test can stop, so that it accepts connections and never answers.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace x_display {

// ":N" for the first N from 99 on whose local X socket does not exist: a display that does
// not answer, as a stale forwarded display.
inline std::string absent_display() {
  for (int n = 99;; ++n) {
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
      return ":" + std::to_string(n);
    }
  }
}

// Xvfb on a display number of its own choosing, started and waited for by the constructor and
// ended by the destructor. running() is false where Xvfb is missing or does not start (the
// test then skips). stop() halts the server (SIGSTOP): connections are still accepted by the
// system, and no request is answered, as with a stopped server or a dead forwarded connection.
class XServer {
 public:
  XServer() {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    // Xvfb writes its display number to the pipe (descriptor 3 in the child) once it serves.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string arguments[] = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && ::poll(&p, 1, kStartLimitMs) == 1 && ::read(ready[0], &c, 1) == 1 &&
           c != '\n') {
      number += c;
    }
    ::close(ready[0]);
    if (pid_ > 0 && c == '\n' && !number.empty()) name_ = ":" + number;
  }
  ~XServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool running() const { return !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"
  void stop() const {
    if (running()) ::kill(pid_, SIGSTOP);
  }

 private:
  static constexpr int kStartLimitMs = 20000;
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace x_display
