// The guard of a plot cycle: setjmp at the guarded call, longjmp back from the error exits.
#include "smoothing/plot_guard.h"

#include <X11/Xlib.h>
#include <plplot.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csetjmp>
#include <cstdio>

namespace smoothing {

namespace {

// The guard's state has static storage: unlike a local of guarded(), its value after the
// longjmp is the one last stored, whatever the compiler kept in registers.
std::jmp_buf guard_point;
std::atomic<bool> guard_active = false;
pthread_t guard_thread;  // the thread of the guarded call, while guard_active
GuardOutcome guard_outcome = GuardOutcome::Done;
char guard_message[256] = "";

// PLplot's error exit (plexit): called before PLplot ends the process, it returns to the
// guarded call instead.
int on_plplot_exit(const char* message) {
  if (!in_guarded_call()) return 1;
  leave_guarded_call(GuardOutcome::PlplotExit, message != nullptr ? message : "");
}

// Xlib's fatal I/O error (the window killed, the display gone, a server that stopped answering
// shut out): Xlib ends the process when this returns, so it returns to the guarded call
// instead. Another thread that meets the error (a waiting check of the server, the window
// device's own event thread) stays here for good: its connection is dead, and the plot
// cycle's thread meets the error too and goes on.
int on_x_connection_lost(Display* /*display*/) {
  if (!in_guarded_call()) {
    for (;;) ::pause();
  }
  leave_guarded_call(GuardOutcome::XConnectionLost, "the connection to the X display was lost");
}

}  // namespace

bool in_guarded_call() {
  return guard_active.load(std::memory_order_acquire) &&
         pthread_equal(pthread_self(), guard_thread);
}

void leave_guarded_call(GuardOutcome outcome, const char* message) {
  guard_outcome = outcome;
  std::snprintf(guard_message, sizeof guard_message, "%s", message);
  std::longjmp(guard_point, 1);
}

GuardResult guarded(void (*step)(const void*), const void* arg) {
  guard_outcome = GuardOutcome::Done;
  guard_message[0] = '\0';
  guard_thread = pthread_self();
  guard_active.store(true, std::memory_order_release);
  // setjmp as the whole of a comparison with a constant in an if, one of the few places the
  // language allows it; no local of this frame is changed between it and the longjmp.
  if (setjmp(guard_point) == 0) step(arg);
  guard_active.store(false, std::memory_order_release);
  return {guard_outcome, guard_message};
}

void guard_plplot_exits() {
  static const bool installed = [] {
    plsexit(on_plplot_exit);
    return true;
  }();
  (void)installed;
}

void guard_x_connections() { XSetIOErrorHandler(on_x_connection_lost); }

}  // namespace smoothing
