// tavik: climate-field reconstructions from tree-ring networks. The main program runs on a
// computation thread with the stack size of the console window settings.
#include <pthread.h>

#include <cstdio>

#include "tavik/driver/console_settings.h"
#include "tavik/driver/tavik_run.h"
#include "tavik/kernel/thread_start.h"
#include "textio/io.h"

namespace {

struct Computation {
  const char* argv0;
  int status = 1;
};

void* run_computation(void* arg) {
  auto* c = static_cast<Computation*>(arg);
  c->status = textio::run_program(c->argv0, textio::RunOptions{}, tavik::tavik_main_program);
  return nullptr;
}

}  // namespace

int main(int /*argc*/, char** argv) {
  // Before anything is opened; the start again below keeps the descriptors and SIGPIPE as set.
  textio::prepare_console();
  // Idle worker threads sleep: this may start the program again, once, with the OpenMP wait
  // policy set (and the thread binding of the first start undone).
  tavik::start_with_sleeping_threads(argv);
  // Before the computation thread starts, so that it and its workers leave interrupts to the
  // watcher.
  textio::watch_interrupts();
  Computation computation{argv[0]};
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0 ||
      pthread_attr_setstacksize(&attr, static_cast<std::size_t>(tavik::getStackSize())) != 0 ||
      pthread_create(&thread, &attr, run_computation, &computation) != 0) {
    std::fputs("tavik: cannot start the computation thread\n", stderr);
    return 1;
  }
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  return computation.status;
}
