// The smoothing-period dialogue, the regional plots and the region average table.
#include "gridclip/region_plots.h"

#include "gridclip/atlas.h"
#include "gridclip/plot1.h"
#include "gridclip/region_files.h"
#include "smoothing/spline.h"
#include "tavik/input/blank.h"
#include "textio/io.h"

namespace gridclip {

namespace {

constexpr std::int32_t kShortestPeriod = 5;

// A free-form read of one integer from the console with an error branch: false when the
// answer does not convert; end of input is a fatal I/O error.
bool read_integer(std::int32_t& value) {
  const textio::IoResult r = textio::try_read_free(textio::kConsole, value);
  if (r.status == textio::IoStatus::End) textio::detail::fatal("READ", textio::kConsole, r);
  return r.ok();
}

std::int32_t ask_smoothing_period() {
  for (;;) {
    std::int32_t period = 0;
    textio::write(textio::kConsole,
                  "(/1x,'For plotting the regional scPDSI, what'/"
                  "1x,'spline smoothing in years do you want?',t45,'==> ',$)");
    if (read_integer(period) && period >= kShortestPeriod) return period;
  }
}

// After the first plot: 0 when the user keeps the period, otherwise the new period (>= 5).
std::int32_t ask_different_period() {
  for (;;) {
    textio::Text answer(1);
    tavik::blank(answer);
    textio::write(textio::kConsole,
                  "(/1x,'Want a different spline smoothing? y/<n>',t45,'==> ',$)");
    textio::read_answer(answer);
    if (answer[0] == ' ' || answer[0] == 'N' || answer[0] == 'n') return 0;
    std::int32_t period = 0;
    for (;;) {
      textio::write(textio::kConsole,
                    "(/1x,'Enter your new level of spline smoothing',t45,'==> ',$)");
      if (read_integer(period)) break;
    }
    if (period >= kShortestPeriod) return period;
  }
}

// The plot of one statistic: the series, its smoothing (when there is one) and the zero line.
Plot1Data series_plot(const std::vector<float>& y, const std::vector<float>& ys, bool smoothed,
                      const RegionalStatistics& stats, const std::vector<float>& zeros) {
  Plot1Data plot;
  plot.y1 = y;
  if (smoothed) plot.y2 = ys;
  plot.years = stats.years;
  plot.reference = zeros;
  plot.x_label = "Years";
  return plot;
}

}  // namespace

bool smooth_column(const std::vector<float>& y, std::vector<float>& ys, std::int32_t period) {
  const auto n = static_cast<std::int32_t>(y.size());
  ys.assign(y.size(), 0.0f);
  float p = 0.0f;
  smoothing::spline(n, y, ys, p, period, kGridclipSplineCapacity);
  if (n < 4 || ys[0] == smoothing::kSplineNotPositive) {
    ys.assign(y.size(), kAtlasMissing);
    return false;
  }
  return true;
}

textio::Text plot_title(const textio::Text& average_name) {
  textio::Text title(60);
  title = "Extracted scPDSI Region: " + std::string(average_name.sub(0, 34));
  return title;
}

textio::Text smoothing_legend(std::int32_t period) {
  textio::Text legend(36);
  legend = "   Spline in Yrs:";
  textio::write_buffer(std::span<char>(legend.data() + 17, 4), "(i4)", period);
  return legend;
}

void smooth_and_plot(RegionalStatistics& stats, char normalise, const textio::Text& average_name) {
  const std::vector<float> zeros(stats.mean.size(), 0.0f);
  std::int32_t period = ask_smoothing_period();
  textio::Text y_label(20);
  for (;;) {
    const bool smoothed = smooth_column(stats.mean, stats.smooth_mean, period);
    Plot1Data plot = series_plot(stats.mean, stats.smooth_mean, smoothed, stats, zeros);
    plot.title = plot_title(average_name);
    plot.legend1 = normalise == 'n'   ? "  Region Mean JJA scPDSI"
                   : normalise == 'y' ? " Mean JJA scPDSI Z-Scores"
                                      : "";
    // Without a smoothing there is no smoothing curve to name.
    if (smoothed) plot.legend2 = smoothing_legend(period);
    y_label = normalise == 'n' ? "scPDSI" : normalise == 'y' ? "Z-Scores" : "";
    plot.y_label = y_label;
    plot.width1 = 1;
    plot.width2 = 3;
    plot.axis_mode = 1;
    plot1(plot);
    const std::int32_t next = ask_different_period();
    if (next == 0) break;
    period = next;
  }

  const bool smoothed = smooth_column(stats.sigma, stats.smooth_sigma, period);
  Plot1Data plot = series_plot(stats.sigma, stats.smooth_sigma, smoothed, stats, zeros);
  plot.title = plot_title(average_name);
  plot.legend1 = "  JJA scPDSI Std Dev";
  if (smoothed) plot.legend2 = smoothing_legend(period);
  plot.y_label = y_label;
  plot.width1 = 1;
  plot.width2 = 2;
  plot.axis_mode = 0;
  plot1(plot);

  smooth_column(stats.sderr, stats.smooth_sderr, period);

  write_average_table(kAverageUnit, period, stats);
  textio::close(kSeriesUnit);
  textio::close(kAverageUnit);
}

}  // namespace gridclip
