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
// leaves nothing to write; a console write that was woken leaves the rest of its output in the
// console's buffer). SIGURG is ignored by default, so one sent from outside before the watcher
// starts does nothing; it is blocked in every thread except for the length of an interruptible
// call, so no other system call ever fails because of it; and its handler is installed without
// SA_RESTART, so that the call returns instead of waiting on. A call that fails with EINTR while
// no interrupt is pending (a SIGURG from outside) is made again. A wake that comes between the
// check of the pending mark and the call is lost, so the watcher sends it again at each step of
// its wait for the lock. The thread in an interruptible call is marked, cleared and signalled
// under one small lock, so that the watcher never signals a thread that has left the call (and
// may have ended).
//
// Some waits end for no wake: the kernel lets only a fatal signal end the wait of an open, a stat
// or a read on a network mount whose server hangs (and the interrupts, blocked and taken here,
// are not fatal). So the watcher waits for the lock a short grace only. When the statement has
// not given it up by then, the watcher ends the process without it, which ends such a wait: the
// kernel ends every other thread of a process that exits. Before that it does what can be done
// without the lock:
// - the temporary files of saves are removed (their record has a lock of its own);
// - when the statement waits in an interruptible call, which it never comes back from into its
//   statement, the units and the saves are as it left them: the units' buffered records are
//   written (the call's own unit has none: it is being opened, or read), a file being written in
//   place gets its earlier bytes back (the file system makes those writes wait for the one under
//   way), and the interrupt line is shown unless the call is a console write. A statement that
//   does not wait in such a call is somewhere within its work, so the units, a file written in
//   place and the console are left alone.
//
// The watcher's last work must not wait either: the closing of the units (a file on a mount that
// does not answer), the ends of the saves and its own console output (the interrupt
// line, or the last output of a finished run) are each done by a thread of their own, waited for
// a bounded time; the end of the process leaves behind a thread whose work waits all the same.
// The console output is written only when the console can take output now.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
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
#include <vector>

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
// How long an interrupted statement has to give the unit lock up before the watcher ends the
// process without it (see above).
constexpr std::chrono::milliseconds kGrace{1000};
// How long the watcher waits for the units to be closed, and for the temporary files to be
// removed, before it ends the process all the same.
constexpr std::chrono::milliseconds kFilesBound{2000};
// How long the watcher waits for its own last console output before it ends the process.
constexpr std::chrono::milliseconds kLastOutputBound{250};

// The signal of a pending interrupt (0: none).
std::atomic<int> pending_signal{0};
// The levels of the unit lock that this thread holds.
thread_local int lock_depth = 0;
// The watcher and the threads of its last work: their calls are never given up to the
// interrupt, which they carry out themselves.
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

// The watcher's wait for the unit lock, waking a blocked statement at each step, for the grace
// at most. True when it holds the lock, which it never releases: the program's threads stop at
// their next statement while the units close.
bool take_unit_lock() {
  std::recursive_timed_mutex& mutex = detail::io_mutex();
  const auto given_up = std::chrono::steady_clock::now() + kGrace;
  do {
    wake_waiting_call();
    if (mutex.try_lock_for(kWakeInterval)) {
      lock_depth = 1;  // the watcher's own statements (closing the units) are nested in it
      return true;
    }
  } while (std::chrono::steady_clock::now() < given_up);
  return false;
}

// True when a thread waits in an interruptible call (the holder of the unit lock: see above).
bool statement_waits_in_a_call() {
  WaitingCall& w = waiting_call();
  const std::lock_guard<std::mutex> hold(w.mutex);
  return w.waiting;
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
std::atomic<int> finished_status{-1};

// Runs each of `works` on a thread of its own, all at once, and waits for them no longer than
// `bound` (work that waits on the world outside keeps its thread, not the process). Gives which
// of them were done in time.
std::vector<bool> done_within(std::chrono::milliseconds bound,
                              const std::vector<std::function<void()>>& works) {
  struct Done {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> done;
  };
  // Shared with threads that may outlive this call: they end with the process.
  const auto state = std::make_shared<Done>();
  state->done.assign(works.size(), false);
  for (std::size_t i = 0; i < works.size(); ++i) {
    const std::function<void()>& work = works[i];
    try {
      std::thread([state, work, i] {
        ends_the_run = true;
        work();
        const std::lock_guard<std::mutex> hold(state->mutex);
        state->done[i] = true;
        state->changed.notify_all();
      }).detach();
    } catch (const std::system_error&) {
      work();  // no thread to spare: done here
      const std::lock_guard<std::mutex> hold(state->mutex);
      state->done[i] = true;
    }
  }
  std::unique_lock<std::mutex> hold(state->mutex);
  state->changed.wait_for(hold, bound, [&] {
    return std::find(state->done.begin(), state->done.end(), false) == state->done.end();
  });
  return state->done;
}

// The watcher's last console output: written only when the console can take output now, and
// waited for no longer than kLastOutputBound. True when it was written (or failed) in time.
bool last_console_output(const std::function<void()>& output) {
  if (!detail::console().ready_for_output()) return false;
  return done_within(kLastOutputBound, {output}).front();
}

// Ends an interrupted run with 128 + `sig` (see above): `locked` when the watcher holds the unit
// lock.
[[noreturn]] void end_interrupted_run(int sig, bool locked) {
  // Without the lock, the units and the console are left alone unless their statement waits in
  // an interruptible call.
  const bool units_still = locked || statement_waits_in_a_call();
  auto error = std::make_shared<std::string>();
  // Saves cut short leave no partial file.
  std::vector<std::function<void()>> files = {
      units_still ? detail::end_unfinished_saves : detail::remove_temporary_files};
  if (units_still) {
    files.emplace_back([error, locked] {
      *error = locked ? detail::close_every_unit() : detail::flush_every_unit();
    });
  }
  const std::vector<bool> done = done_within(kFilesBound, files);
  const bool units_done = units_still && done.back();
  if (locked || (units_still && !detail::console().writing())) {
    const std::string shown = units_done ? *error : std::string();
    last_console_output([shown, sig] {
      detail::Console& c = detail::console();
      c.start_line();
      if (!shown.empty()) c.line(shown);
      c.line(std::string(" *** The run was interrupted by ") + signal_name(sig) + " ***");
      c.flush();
    });
  }
  _exit(128 + sig);
}

void* watch(void* arg) {
  ends_the_run = true;
  const sigset_t set = *static_cast<const sigset_t*>(arg);
  int sig = 0;
  while (sigwait(&set, &sig) != 0) {
  }
  pending_signal.store(sig);
  const bool locked = take_unit_lock();
  const int finished = finished_status.load();
  if (finished < 0) end_interrupted_run(sig, locked);
  // A console that fails only now still counts; one that cannot take the output leaves the
  // run's status as it was.
  const bool written = locked && last_console_output([] { detail::console().flush(); });
  _exit(written ? detail::status_with_console(finished) : finished);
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
  // Woken by the interrupt, or done as it came: the statement does not go on, since the
  // interrupt ends the run.
  if (pending_signal.load() != 0) give_up_to_interrupt();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return result;
}

void mark_run_started() {
  const IoLock lock(io_mutex());
  finished_status.store(-1);
}

void mark_run_finished(int status) {
  const IoLock lock(io_mutex());
  finished_status.store(status);
}

}  // namespace detail

}  // namespace textio
