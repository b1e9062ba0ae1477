// The plot cycle: one described plot drawn by one complete PLplot cycle.
//
// The plot is drawn on the device chosen for it, under the guard, into a PostScript file where
// it has one. No plot problem ends a run: PLplot's error exit, a lost X connection and "Q" in the
// plot window end the cycle and the run goes on (plot_guard); no X server holds a run up
// (plot_device, x_server); a PostScript file is checked as it is written (postscript_file).
#include "smoothing/plot_cycle.h"

#include <plplot.h>

#include <algorithm>
#include <optional>
#include <string>

#include "smoothing/plot_device.h"
#include "smoothing/plot_guard.h"
#include "smoothing/plot_report.h"
#include "smoothing/postscript_file.h"
#include "smoothing/x_server.h"

namespace smoothing {

namespace {

// ---- The drawing, under the guard ----
//
// Everything from here to the end of end_stream runs inside a guarded call. A longjmp from
// PLplot's error exit or Xlib's I/O error handler back to the guard crosses PLplot's and
// Xlib's C frames and these C++ frames too (draw, std::visit with StepDrawer's operators,
// end_stream, and on_key where PLplot calls it), without unwinding them. For that to be
// defined, every function here and every callback PLplot calls from them keeps to this:
// - no local or temporary with a non-trivial destructor: no std::string, container, smart
//   pointer or lock guard is built here; the plot description is prepared before the cycle
//   and only read;
// - no lock held, no try block or other exception handler open, nothing allocated that is
//   freed on return;
// - no nested guarded call.
// Only the thread that called guarded() is taken back; PLplot's own state is left as the
// error found it, which is why a stream left that way is ended or abandoned afterwards.

struct StepDrawer {
  void operator()(const SetPen& s) const { plcol0(s.colour); }
  void operator()(const SetWidth& s) const { plwidth(s.width); }
  void operator()(const SetStyle& s) const { pllsty(s.style); }
  void operator()(const SetFont& s) const { plfont(s.font); }
  void operator()(const DrawLabels& s) const {
    pllab(s.x_label.c_str(), s.y_label.c_str(), s.title.c_str());
  }
  void operator()(const DrawCurve& s) const {
    const std::size_t n = std::min(s.x.size(), s.y.size());
    if (n > 0) plline(static_cast<PLINT>(n), s.x.data(), s.y.data());
  }
  void operator()(const DrawSideText& s) const {
    plmtex(s.side.c_str(), s.disp, s.pos, s.just, s.text.c_str());
  }
};

// A range of zero width (one year, a constant series) is widened by one unit either side, so
// that the frame and the curves are drawn instead of PLplot refusing the window.
void widen_if_empty(double& low, double& high) {
  if (low == high) {
    low -= 1.0;
    high += 1.0;
  }
}

// "Q" in the plot window ends only this plot: it lets the window go on, as Return does,
// instead of PLplot's exit.
void on_key(PLGraphicsIn* gin, void* /*data*/, int* exit_event_loop) {
  if (gin->string[0] == 'Q') {
    gin->string[0] = '\0';
    gin->keysym = 0;
    *exit_event_loop = 1;
  }
}

struct Cycle {
  const PlotDescription* plot;
  const char* device;
  FILE* file;  // the PostScript output, or nullptr
};

// The PLplot stream of the cycles: a stream abandoned after a lost X connection is never used
// again (ending it would talk to the lost display).
PLINT stream_in_use = 0;

void draw(const void* arg) {
  const Cycle& c = *static_cast<const Cycle*>(arg);
  const PlotDescription& plot = *c.plot;
  plsstrm(stream_in_use);
  plsdev(c.device);
  if (c.file != nullptr) plsfile(c.file);
  plscol0(0, 255, 255, 255);
  plscol0(15, 0, 0, 0);
  plscolbg(255, 255, 255);
  plsKeyEH(on_key, nullptr);
  plinit();
  plssub(1, 1);
  plcol0(kPenBlack);
  PlotFrame f = plot.frame;
  widen_if_empty(f.xmin, f.xmax);
  widen_if_empty(f.ymin, f.ymax);
  plenv(f.xmin, f.xmax, f.ymin, f.ymax, f.just, f.axis);
  for (const PlotStep& step : plot.steps) std::visit(StepDrawer{}, step);
  plend1();
}

void end_stream(const void* /*arg*/) { plend1(); }

// ---- After the drawing ----

// A stream left in the middle of its cycle by a lost X connection, or that cannot be ended, is
// left as it is; later cycles use a fresh one (PLplot has 100).
void abandon_stream() {
  if (stream_in_use < 99) ++stream_in_use;
}

}  // namespace

bool run_plot_cycle(const PlotDescription& plot) {
  guard_plplot_exits();
  const std::string device = plot_device(plot.device);
  const bool window = device == kWindowDevice;

  PostScriptFile file;
  if (!plot.file_name.empty() && !file.create(plot.file_name)) return false;

  const Cycle cycle{&plot, device.c_str(), file.stream()};
  std::optional<ServerWatch> watch;
  if (window) watch.emplace(plot_window_server());
  const GuardResult drawn = guarded(draw, &cycle);
  const bool server_stopped = watch && watch->finish();
  const GuardOutcome outcome = drawn.outcome;
  if (outcome == GuardOutcome::XConnectionLost ||
      (outcome == GuardOutcome::PlplotExit &&
       guarded(end_stream, nullptr).outcome != GuardOutcome::Done)) {
    abandon_stream();
  }
  // PLplot's exit without a message is the plot window's own way out ("Q"): the plot ends.
  const bool failed = outcome == GuardOutcome::XConnectionLost ||
                      (outcome == GuardOutcome::PlplotExit && !drawn.message.empty());
  // A server that stopped answering is given up, also when the plot itself was done (the
  // window closed as the server stopped): the later plots go to no device.
  if (server_stopped) {
    give_up_plot_window();
    report_display("stopped answering", "the plots are not shown from now on");
  } else if (failed) {
    if (window) give_up_plot_window();
    report_plot_problem("*** The plot could not be drawn (" + drawn.message + ")" +
                        (window ? ": the plots are not shown from now on ***" : " ***"));
  }
  const bool done = outcome == GuardOutcome::Done;
  if (plot.file_name.empty()) return done;
  return file.finish(done);
}

}  // namespace smoothing
