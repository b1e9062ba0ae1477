// The guard of a plot cycle: PLplot's and Xlib's error exits return to the guarded call.
//
// Both would end the process; instead they take a longjmp back to the start of the call.
#pragma once

#include <string>

namespace smoothing {

// How a guarded call ended.
enum class GuardOutcome { Done, PlplotExit, XConnectionLost };

struct GuardResult {
  GuardOutcome outcome = GuardOutcome::Done;
  std::string message;  // what the error exit said; empty for Done
};

// Runs step(arg) so that PLplot's error exit or a lost X connection on this thread returns
// here. The longjmp back crosses step and everything it calls, so what must stay true in those
// frames is said at the drawing code: no object with a non-trivial destructor, no lock held, no
// exception handler (try block) open.
GuardResult guarded(void (*step)(const void*), const void* arg);

// Routes PLplot's error exit to the guard (once per process).
void guard_plplot_exits();

// Routes Xlib's fatal I/O error to the guard: set when a display is taken for the plot window,
// so that until then a process keeps Xlib's own handler.
void guard_x_connections();

// Whether the calling thread is inside a guarded call, and the way back from it: only that
// thread may take it. The handlers above use these; they are here so that the guard can be
// tested without PLplot.
bool in_guarded_call();
[[noreturn]] void leave_guarded_call(GuardOutcome outcome, const char* message);

}  // namespace smoothing
