// `plot1` of curvefilt and of curvestab, described for the plot adapter.
#include "smoothing/series_plot.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace smoothing {

namespace {

// Widens the first n values to 8 bytes. A negative n gives an empty vector, since casting it to an
// unsigned size would ask for a huge one; y must hold at least n values, as nothing here checks
// its length.
std::vector<double> values_of(std::span<const float> y, std::int32_t n) {
  std::vector<double> v(static_cast<std::size_t>(std::max<std::int32_t>(n, 0)));
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(y[i]);
  return v;
}

// The common frame, labels and line style; the caller adds the curves.
PlotDescription frame_of(std::int32_t n, std::int32_t first_year, float ymin, float ymax,
                         const textio::Text& title, char flag, std::vector<double>& x) {
  x.assign(static_cast<std::size_t>(std::max<std::int32_t>(n, 0)), 0.0);
  for (std::size_t i = 0; i < x.size(); ++i) {
    // The year is added up as an integer, then passed through 4 bytes like the frame limits below,
    // so the end points fall exactly on the frame: first_year 1900 with n = 3 gives 1900, 1901,
    // 1902 and a frame from 1900 to 1902.
    x[i] = static_cast<double>(static_cast<float>(first_year + static_cast<std::int32_t>(i)));
  }
  PlotDescription plot;
  plot.device = std::string(kScreenDevice);
  plot.frame = {static_cast<double>(static_cast<float>(first_year)),
                static_cast<double>(static_cast<float>(first_year + n - 1)),
                static_cast<double>(ymin),
                static_cast<double>(ymax),
                0,
                2};
  plot.steps.push_back(DrawLabels{"Years",
                                  flag == 'y' ? "Standard Normal Deviates" : "Original Data Units",
                                  std::string(title.trimmed())});
  plot.steps.push_back(SetStyle{1});
  return plot;
}

void add_curve(PlotDescription& plot, const std::vector<double>& x, std::span<const float> y,
               std::int32_t n, int pen, double width) {
  // Pen and width go in ahead of the curve, so no curve depends on the settings left by the one
  // before it.
  plot.steps.push_back(SetPen{pen});
  plot.steps.push_back(SetWidth{width});
  plot.steps.push_back(DrawCurve{x, values_of(y, n)});
}

}  // namespace

namespace curvefilt {

PlotDescription describe_plot1(std::span<const float> y1, std::span<const float> y2,
                               std::span<const float> y3, std::int32_t n, std::int32_t first_year,
                               const textio::Text& title, char flag) {
  // The range of series and spline (the mean line does not count).
  float ymin = 100000.0f;
  float ymax = -100000.0f;
  for (std::int32_t i = 0; i < n; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    ymin = std::min({ymin, y1[ui], y2[ui]});
    ymax = std::max({ymax, y1[ui], y2[ui]});
  }
  if (flag == 'y') {  // standard scores: a range symmetric about 0
    // The larger magnitude wins on both sides: -3 to 2 becomes -3 to 3 here, and -1 to 2.5 keeps
    // its top while the next line lowers the bottom to -2.5.
    ymax = std::max(ymax, std::fabs(ymin));
    if (ymax > std::fabs(ymin)) ymin = -ymax;
  }
  std::vector<double> x;
  PlotDescription plot = frame_of(n, first_year, ymin, ymax, title, flag, x);
  add_curve(plot, x, y1, n, kPenRed, 1.0);
  add_curve(plot, x, y2, n, kPenBlue, 2.0);
  add_curve(plot, x, y3, n, kPenBlack, 2.0);
  return plot;
}

void plot1(std::span<const float> y1, std::span<const float> y2, std::span<const float> y3,
           std::int32_t n, std::int32_t first_year, const textio::Text& title, char flag) {
  run_plot_cycle(describe_plot1(y1, y2, y3, n, first_year, title, flag));
}

}  // namespace curvefilt

namespace curvestab {

PlotDescription describe_plot1(std::span<const float> y1, std::span<const float> y2,
                               std::span<const float> y3, std::int32_t n, std::int32_t first_year,
                               const textio::Text& title, char flag) {
  std::vector<double> x;
  // The limits are fixed, so the data never widen them, and flag changes only the y label.
  PlotDescription plot = frame_of(n, first_year, -6.0f, 6.0f, title, flag, x);
  add_curve(plot, x, y1, n, kPenRed, 1.0);
  add_curve(plot, x, y2, n, kPenBlue, 1.0);
  // The empty test must come first, as y3[0] is read next. The match is exact, so a caller has to
  // store kNoMeanLine itself, not a computed value near it.
  if (!y3.empty() && y3[0] != kNoMeanLine) add_curve(plot, x, y3, n, kPenBlack, 1.0);
  return plot;
}

void plot1(std::span<const float> y1, std::span<const float> y2, std::span<const float> y3,
           std::int32_t n, std::int32_t first_year, const textio::Text& title, char flag) {
  run_plot_cycle(describe_plot1(y1, y2, y3, n, first_year, title, flag));
}

// The name must already hold 20 characters. A longer stage is cut at 10 and a shorter one padded
// with blanks, so nothing of an earlier stage remains: "RAW" fills indexes 10 to 12 and blanks 13
// to 19.
void set_stage(textio::Text& name, std::string_view stage) {
  for (std::size_t i = 0; i < 10; ++i) name[10 + i] = i < stage.size() ? stage[i] : ' ';
}

}  // namespace curvestab

}  // namespace smoothing
