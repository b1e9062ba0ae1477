// The guard of the plot cycle alone: the way back from inside a guarded call (taken by
// PLplot's error exit and Xlib's fatal I/O error) and what the caller learns from it.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "smoothing/plot_guard.h"

namespace {

using smoothing::GuardOutcome;
using smoothing::GuardResult;

struct WayBack {
  GuardOutcome outcome;
  const char* message;
};

// Each way back returns its outcome and message to the caller of the guarded call, and the
// next call that ends by itself is Done with no message: nothing of a call is left for the
// next one (an empty message is the plot window's own "Q", not a failure).
TEST(PlotGuard, WayBackReturnsItsOutcomeAndMessageOnce) {
  const WayBack cases[] = {
      {GuardOutcome::PlplotExit, "plinit: device not found"},
      {GuardOutcome::PlplotExit, ""},
      {GuardOutcome::XConnectionLost, "the connection to the X display was lost"},
  };
  for (const WayBack& c : cases) {
    const GuardResult left = smoothing::guarded(
        [](const void* arg) {
          const WayBack& w = *static_cast<const WayBack*>(arg);
          smoothing::leave_guarded_call(w.outcome, w.message);
        },
        &c);
    EXPECT_EQ(left.outcome, c.outcome) << c.message;
    EXPECT_EQ(left.message, c.message);
    const GuardResult done = smoothing::guarded([](const void*) {}, nullptr);
    EXPECT_EQ(done.outcome, GuardOutcome::Done) << c.message;
    EXPECT_EQ(done.message, "");
  }
}

// Only the thread of the guarded call may take the way back: another thread that meets an
// error while the call runs is not inside it, and nobody is once the call has returned.
TEST(PlotGuard, OnlyTheGuardedThreadIsInsideTheCall) {
  struct Seen {
    bool caller = false;
    bool other = true;
  } seen;
  smoothing::guarded(
      [](const void* arg) {
        Seen& s = *static_cast<Seen*>(const_cast<void*>(arg));
        s.caller = smoothing::in_guarded_call();
        std::thread([&s] { s.other = smoothing::in_guarded_call(); }).join();
      },
      &seen);
  EXPECT_TRUE(seen.caller);
  EXPECT_FALSE(seen.other);
  EXPECT_FALSE(smoothing::in_guarded_call());
}

}  // namespace
