// curvestab: for each chosen series of a series table, plots the series with its smoothing
// spline, with its residuals from a detrending spline, and those residuals variance-stabilised.
#include <cstdint>
#include <vector>

#include "smoothing/column_range.h"
#include "smoothing/mnsd.h"
#include "smoothing/period_question.h"
#include "smoothing/rdtabdat.h"
#include "smoothing/series_plot.h"
#include "smoothing/spline.h"
#include "smoothing/stabit.h"
#include "smoothing/too_short.h"
#include "smoothing/trim.h"
#include "textio/io.h"

namespace {

using smoothing::SeriesTable;

constexpr int kTableUnit = 14;
constexpr std::size_t kNameLength = 80;

struct Periods {
  std::int32_t smoothing = 0;
  std::int32_t detrending = 0;
  std::int32_t stabilising = 0;
};

// Plots series k at its three stages; returns false when the series is left out because it
// has too few years for the spline (its too-short code would otherwise be plotted and then
// stop the run in stabit).
bool stabilise_series(SeriesTable& table, std::int32_t k, const Periods& periods) {
  const auto uk = static_cast<std::size_t>(k);
  const smoothing::Trim trim = smoothing::trim_series(table, k);
  if (smoothing::left_out_too_short(table, k)) return false;
  const std::int32_t n = table.counts[uk];
  const auto un = static_cast<std::size_t>(n);
  const std::int32_t first_year = table.first_years[uk];

  std::vector<float> values(un, 0.0f);
  std::vector<float> valid;
  for (std::size_t i = 0; i < un; ++i) {
    values[i] = static_cast<float>(table.value(trim.lead + static_cast<std::int32_t>(i), k));
    if (values[i] != table.flag) valid.push_back(values[i]);
  }
  float mean = 0.0f;
  float sd = 0.0f;
  smoothing::mnsd(valid, static_cast<std::int32_t>(valid.size()), mean, sd);

  // Centred series; a missing value takes the series mean.
  std::vector<float> data(un, 0.0f);
  std::vector<float> line(un, mean);
  for (std::size_t i = 0; i < un; ++i) {
    data[i] = values[i] != table.flag ? values[i] - mean : 0.0f;
  }

  std::vector<float> ys(un, 0.0f);
  float p = 0.0f;
  smoothing::spline(n, data, ys, p, periods.smoothing, smoothing::kSeriesSplineCapacity);
  line[0] = smoothing::kNoMeanLine;

  textio::Text& name = table.names[uk];
  smoothing::curvestab::set_stage(name, "  original");
  smoothing::curvestab::plot1(data, ys, line, n, first_year, name, 'n');

  smoothing::spline(n, data, ys, p, periods.detrending, smoothing::kSeriesSplineCapacity);
  std::vector<float> residual(un, 0.0f);
  for (std::size_t i = 0; i < un; ++i) residual[i] = data[i] - ys[i];
  smoothing::curvestab::set_stage(name, " detrended");
  smoothing::curvestab::plot1(data, residual, line, n, first_year, name, 'n');

  data = residual;
  std::int32_t flag = 0;
  smoothing::stabit(data, ys, n, periods.stabilising, smoothing::kSeriesSplineCapacity, flag);
  smoothing::curvestab::set_stage(name, "stabilized");
  smoothing::curvestab::plot1(residual, data, line, n, first_year, name, 'n');
  return true;
}

void curvestab_main() {
  textio::Text input_name(kNameLength);
  // A name longer than 80 characters is refused and asked again; "/" in column 1 ends the run
  // whatever follows it.
  textio::ask_fitting("(/1x,'Enter the input file (/ to exit)',t45,'==> ',$)", input_name,
                      "/");
  if (input_name[0] == '/') textio::stop(" ");
  textio::open(kTableUnit, input_name.trimmed(), textio::OpenStatus::Old);

  SeriesTable table;
  smoothing::rdtabdat(kTableUnit, input_name.trimmed(), smoothing::kTableMaxRows,
                      smoothing::kCurvestabMaxColumns, table);
  textio::close(kTableUnit);

  Periods periods;
  periods.smoothing =
      smoothing::ask_period("(/1x,'Enter the spline cutoff for smoothing',t45,'==> ',$)");
  periods.detrending =
      smoothing::ask_period("(1x,'Enter the spline cutoff for detrending',t45,'==> ',$)");
  periods.stabilising =
      smoothing::ask_period("(1x,'Enter the spline cutoff for stabilizing',t45,'==> ',$)");
  const smoothing::ColumnRange columns = smoothing::ask_column_range(table.ncol);

  std::int32_t plotted = 0;
  for (std::int32_t k = columns.start - 1; k < columns.end; ++k) {
    if (stabilise_series(table, k, periods)) ++plotted;
  }
  if (plotted == 0) smoothing::stop_none_smoothed();
}

}  // namespace

int main(int /*argc*/, char** argv) {
  textio::RunOptions options;
  options.press_return_at_end = true;
  options.chdir_to_program = true;
  return textio::run_program(argv[0], options, curvestab_main);
}
