// Interrupts (SIGINT, SIGTERM, SIGHUP): a watcher thread takes them, waits until the unit layer
// is between statements, closes every unit, says that the run was interrupted and ends the
// process with status 128 + the signal number. Once the run is over (its job done or its stop
// reached, its files closed) an interrupt only ends the process, with the run's own status.
//
// The three signals are blocked in the thread that starts the watcher, and so in every thread
// created after it (the computation thread, OpenMP workers, plot threads): no handler ever runs
// inside the program's own code, and the watcher does its work as an ordinary thread.
//
// The watcher needs the unit lock, and a statement may hold it for as long as the world outside
// decides: an open or a stat on a network mount that does not answer, a read from a device that
// never answers, a console write to a pipe whose reader does not read. So an interrupt is first
// marked as pending, and from then on no statement keeps the lock:
// - a thread that comes to a new statement gives the lock up at once (a waiting thread is not
//   sure to get a mutex that its holder takes again at once; without this the run could go on
//   to its end, and the interrupt would then take the run's status as its own);
// - a statement blocked in such a call (interruptible_call) is woken by SIGURG sent to its
//   thread; the call fails with EINTR, the statement sees the pending interrupt and gives the
//   lock up too.
// A thread that gives the lock up releases every level of it that it holds and waits for the end
// of the process, without returning into the statement: its units are closed by the watcher as
// they stand, which is sound at those points (a file being opened is not yet a unit; a read
// leaves nothing to write; a console write that was woken loses only console text). SIGURG is
// ignored by default, so one sent from outside before the watcher starts does nothing; it is
// blocked in every thread except for the length of an interruptible call, so no other system
// call ever fails because of it; and its handler is installed without SA_RESTART, so that the
// call returns instead of waiting on. A wake that comes between the check of the pending mark
// and the call is lost, so the watcher sends it again at each step of its wait for the lock.
// The thread in an interruptible call is marked, cleared and signalled under one small lock, so
// that the watcher never signals a thread that has left the call (and may have ended).
//
// The watcher's own console output (the interrupt line, or the last output of a finished run)
// must not wait either: it is written only when the console can take output now, by a thread of
// its own that the end of the process leaves behind if its write waits all the same.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "textio/console.h"
#include "textio/io.h"
#include "textio/io_lock.h"
#include "textio/temporary_file.h"

namespace textio {

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};
// Wakes a statement blocked in an interruptible call (see above).
constexpr int kWake = SIGURG;
// How long the watcher waits for the unit lock before it wakes a blocked statement again.
constexpr std::chrono::milliseconds kWakeInterval{50};
// How long the watcher waits for its own last console output before it ends the process.
constexpr std::chrono::milliseconds kLastOutputBound{250};

// The signal of a pending interrupt (0: none).
std::atomic<int> pending_signal{0};
// The levels of the unit lock that this thread holds.
thread_local int lock_depth = 0;
// The watcher and the thread of its last console output: their calls are never given up to
// the interrupt, which they carry out themselves.
thread_local bool ends_the_run = false;

// The thread in an interruptible call, if any (only the holder of the unit lock makes one),
// under the lock that its wake is sent under.
struct WaitingCall {
  std::mutex mutex;
  bool waiting = false;
  pthread_t thread{};
};
WaitingCall& waiting_call() {
  // Never destroyed: the watcher may use it while the process exits.
  static auto* w = new WaitingCall;
  return *w;
}

void mark_waiting(bool waiting) {
  WaitingCall& w = waiting_call();
  const std::lock_guard<std::mutex> hold(w.mutex);
  w.waiting = waiting;
  if (waiting) w.thread = pthread_self();
}

// Wakes the thread in an interruptible call, if any; it cannot leave the call meanwhile.
void wake_waiting_call() {
  WaitingCall& w = waiting_call();
  const std::lock_guard<std::mutex> hold(w.mutex);
  if (w.waiting) pthread_kill(w.thread, kWake);
}

void on_wake(int /*sig*/) {}

const sigset_t& wake_set() {
  static const sigset_t set = [] {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, kWake);
    return s;
  }();
  return set;
}

// Gives up the unit lock to a pending interrupt and waits for the end of the process, which the
// interrupt brings.
[[noreturn]] void give_up_to_interrupt() {
  for (; lock_depth > 0; --lock_depth) detail::io_mutex().unlock();
  for (;;) ::pause();
}

// The watcher's wait for the unit lock, waking a blocked statement at each step. The lock is
// never released: the program's threads stop at their next statement while the units close.
void take_unit_lock() {
  std::recursive_timed_mutex& mutex = detail::io_mutex();
  for (;;) {
    wake_waiting_call();
    if (mutex.try_lock_for(kWakeInterval)) break;
  }
  lock_depth = 1;  // the watcher's own statements (closing the units) are nested in it
}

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

// The watcher's last console output: written only when the console can take output now, and
// waited for no longer than kLastOutputBound (a console whose reader does not read keeps the
// thread that writes it, not the process). True when it was written (or failed) in time.
bool last_console_output(const std::function<void()>& output) {
  if (!detail::console().ready_for_output()) return false;
  struct Done {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
  };
  // Shared with a writer that may outlive this call: it ends with the process.
  const auto state = std::make_shared<Done>();
  try {
    std::thread([state, output] {
      ends_the_run = true;
      output();
      const std::lock_guard<std::mutex> hold(state->mutex);
      state->done = true;
      state->changed.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    output();  // no thread to spare: written here, the readiness above being all the guard
    return true;
  }
  std::unique_lock<std::mutex> hold(state->mutex);
  return state->changed.wait_for(hold, kLastOutputBound, [&] { return state->done; });
}

void* watch(void* arg) {
  ends_the_run = true;
  const sigset_t set = *static_cast<const sigset_t*>(arg);
  int sig = 0;
  while (sigwait(&set, &sig) != 0) {
  }
  pending_signal.store(sig);
  take_unit_lock();
  if (finished_status >= 0) {
    // A console that fails only now still counts; one that cannot take the output leaves the
    // run's status as it was.
    const bool written = last_console_output([] {
      detail::console().flush();
      std::fflush(stdout);
    });
    _exit(written ? detail::status_with_console(finished_status) : finished_status);
  }
  const std::string error = detail::close_every_unit();
  detail::end_unfinished_saves();  // saves cut short leave no partial file
  last_console_output([&error, sig] {
    detail::Console& c = detail::console();
    c.start_line();
    if (!error.empty()) c.line(error);
    c.line(std::string(" *** The run was interrupted by ") + signal_name(sig) + " ***");
    c.flush();
    std::fflush(stdout);  // not every stream: a console read holds the lock of stdin
  });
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
    struct sigaction wake {};
    wake.sa_handler = on_wake;
    sigemptyset(&wake.sa_mask);
    wake.sa_flags = 0;  // no SA_RESTART: a woken call returns with EINTR
    sigaction(kWake, &wake, nullptr);
    sigset_t blocked = set;
    sigaddset(&blocked, kWake);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, watch, &set) == 0) {
      pthread_detach(thread);
    } else {
      pthread_sigmask(SIG_UNBLOCK, &set, nullptr);  // no watcher: the signals end the process
    }
  });
}

namespace detail {

IoLock::IoLock(std::recursive_timed_mutex& mutex) : mutex_(mutex) {
  mutex_.lock();
  if (lock_depth++ == 0 && pending_signal.load() != 0) give_up_to_interrupt();
}

IoLock::~IoLock() {
  --lock_depth;
  mutex_.unlock();
}

long interruptible_call(const std::function<long()>& call) {
  if (ends_the_run) return call();
  sigset_t before;
  pthread_sigmask(SIG_UNBLOCK, &wake_set(), &before);
  mark_waiting(true);
  long result = 0;
  for (;;) {
    if (pending_signal.load() != 0) break;
    result = call();
    if (result >= 0 || errno != EINTR) break;
  }
  const int error = errno;
  mark_waiting(false);
  // Woken by the interrupt, or done as it came: what the call left (a console stream that
  // failed with EINTR) is of no account, since the interrupt ends the run.
  if (pending_signal.load() != 0) give_up_to_interrupt();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return result;
}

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
