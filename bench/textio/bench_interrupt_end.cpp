// How soon an interrupt ends a run: SIGTERM to a run that waits at a question (the baseline),
// and to a run whose console write waits on a pipe that its reader does not read (the write is
// woken). Each iteration starts a run afresh (this program, started with --run, is the run),
// waits until it waits, and times the signal to the end of the process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "textio/io.h"

namespace {

const char* self_path = nullptr;

// The run: a question, or console lines without end.
int run(const std::string& kind) {
  return textio::run_program(self_path, textio::RunOptions{}, [&kind] {
    if (kind == "question") {
      textio::Text answer(80);
      textio::read_answer(answer);
      return;
    }
    const std::string line(70, 'x');
    for (;;) textio::write(textio::kConsole, "(a)", line);
  });
}

// True once a thread of process `pid` waits in the kernel function `wchan` (or one that ends so).
bool waits_in(pid_t pid, const std::string& wchan) {
  std::error_code ec;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::string at;
    std::ifstream(task.path() / "wchan") >> at;
    if (at.find(wchan) != std::string::npos) return true;
  }
  return false;
}

void interrupt_ends(benchmark::State& state, const std::string& kind, const std::string& wchan) {
  for (auto _ : state) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(out[1], STDERR_FILENO);
      ::execl(self_path, self_path, "--run", kind.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    const auto by = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!waits_in(pid, wchan) && std::chrono::steady_clock::now() < by)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto sent = std::chrono::steady_clock::now();
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - sent;
    ::close(in[1]);
    ::close(out[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 128 + SIGTERM) {
      state.SkipWithError("the run did not end with 128 + SIGTERM");
      return;
    }
    state.SetIterationTime(took.count());
  }
}

void BM_InterruptAtAQuestion(benchmark::State& state) {
  interrupt_ends(state, "question", "pipe_read");
}
void BM_InterruptWhileTheConsolePipeIsFull(benchmark::State& state) {
  interrupt_ends(state, "console", "pipe_write");
}

BENCHMARK(BM_InterruptAtAQuestion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_InterruptWhileTheConsolePipeIsFull)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  self_path = "/proc/self/exe";
  if (argc == 3 && std::string(argv[1]) == "--run") return run(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
