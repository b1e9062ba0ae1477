// The plot adapter: runs one PLplot cycle for a described plot. The only file that includes
// PLplot.
#include "smoothing/plot_cycle.h"

#include <plplot.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace smoothing {

namespace {

// The interactive device that stands in for the plot window.
constexpr const char* kWindowDevice = "xwin";
constexpr const char* kNoDevice = "null";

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

}  // namespace

std::string plot_device(std::string_view keyword) {
  if (keyword != kScreenDevice) return std::string(keyword);
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0' ? kWindowDevice : kNoDevice;
}

void run_plot_cycle(const PlotDescription& plot) {
  const std::string device = plot_device(plot.device);
  plsdev(device.c_str());
  if (!plot.file_name.empty()) plsfnam(plot.file_name.c_str());
  plscol0(0, 255, 255, 255);
  plscol0(15, 0, 0, 0);
  plscolbg(255, 255, 255);
  plinit();
  plssub(1, 1);
  plcol0(kPenBlack);
  PlotFrame f = plot.frame;
  widen_if_empty(f.xmin, f.xmax);
  widen_if_empty(f.ymin, f.ymax);
  plenv(f.xmin, f.xmax, f.ymin, f.ymax, f.just, f.axis);
  for (const PlotStep& step : plot.steps) std::visit(StepDrawer{}, step);
  plend();
}

}  // namespace smoothing
