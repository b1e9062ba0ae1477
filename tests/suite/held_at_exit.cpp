// Preloaded into a program by a test (LD_PRELOAD): holds the process at the very end of its
// exit, after everything the program itself does, so that the test can send a signal to a
// program whose run is over but which still lives. It says so on standard error ("[held at
// exit]"), then waits ten seconds at most.
#include <unistd.h>

namespace {

__attribute__((destructor)) void hold_at_exit() {
  static const char cue[] = "[held at exit]\n";
  (void)!write(STDERR_FILENO, cue, sizeof cue - 1);
  for (int i = 0; i < 100; ++i) usleep(100000);
}

}  // namespace
