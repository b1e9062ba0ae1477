// Interrupts (SIGINT, SIGTERM, SIGHUP): a watcher thread takes them, waits until the unit layer
// is between statements, closes every unit, says that the run was interrupted and ends the
// process with status 128 + the signal number. Once the run is over (its job done or its stop
// reached, its files closed) an interrupt only ends the process, with the run's own status.
//
// The three signals are blocked in the thread that starts the watcher, and so in every thread
// created after it (the computation thread, OpenMP workers, plot threads): no handler ever runs
// inside the program's own code, and the watcher does its work as an ordinary thread.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "textio/console.h"
#include "textio/io.h"
#include "textio/io_lock.h"

namespace textio {

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

const char* signal_name(int sig) {
  switch (sig) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

// The exit status of a run that is over, its files closed (-1 while the run goes on): an
// interrupt then ends the process with that status, without a word, since the job is done.
int finished_status = -1;

void* watch(void* arg) {
  const sigset_t set = *static_cast<const sigset_t*>(arg);
  int sig = 0;
  while (sigwait(&set, &sig) != 0) {
  }
  // Never released: the program's threads stop at their next statement while the units close.
  detail::io_mutex().lock();
  if (finished_status >= 0) {
    detail::console().flush();  // a console that fails only now still counts
    std::fflush(stdout);
    _exit(detail::status_with_console(finished_status));
  }
  const std::string error = detail::close_every_unit();
  detail::Console& c = detail::console();
  c.start_line();
  if (!error.empty()) c.line(error);
  c.line(std::string(" *** The run was interrupted by ") + signal_name(sig) + " ***");
  c.flush();
  std::fflush(stdout);  // not every stream: a console read holds the lock of stdin
  _exit(128 + sig);
}

}  // namespace

void watch_interrupts() {
  static std::once_flag started;
  std::call_once(started, [] {
    // A signal that the program was started with ignored (nohup, a background job) stays
    // ignored.
    static sigset_t set;
    sigemptyset(&set);
    for (int sig : kInterrupts) {
      struct sigaction old {};
      if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) sigaddset(&set, sig);
    }
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, watch, &set) == 0) {
      pthread_detach(thread);
    } else {
      pthread_sigmask(SIG_UNBLOCK, &set, nullptr);  // no watcher: the signals end the process
    }
  });
}

namespace detail {

void mark_run_started() {
  const IoLock lock(io_mutex());
  finished_status = -1;
}

void mark_run_finished(int status) {
  const IoLock lock(io_mutex());
  finished_status = status;
}

}  // namespace detail

}  // namespace textio
