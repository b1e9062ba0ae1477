// curvefilt: low-pass filters the series of a series table with a cubic smoothing spline,
// lists series, spline, residuals and mean, and plots them.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "smoothing/column_range.h"
#include "smoothing/full_range.h"
#include "smoothing/mnsd.h"
#include "smoothing/period_question.h"
#include "smoothing/rdtabdat.h"
#include "smoothing/series_plot.h"
#include "smoothing/spline.h"
#include "smoothing/too_short.h"
#include "smoothing/trim.h"
#include "textio/io.h"

namespace {

using smoothing::SeriesTable;

constexpr int kTableUnit = 14;
constexpr int kListingUnit = 15;
constexpr std::size_t kNameLength = 80;

// A one-character answer: "Y" is kept as "y" and "N" as "n", anything else as typed.
char ask_option(std::string_view prompt_format) {
  textio::Text answer(1);
  textio::write(textio::kConsole, prompt_format);
  textio::read_answer(answer);
  if (answer[0] == 'Y') return 'y';
  if (answer[0] == 'N') return 'n';
  return answer[0];
}

// The normalise answer: "y" standardises the series; any other answer, a blank included, is
// taken as "n" (raw values, missing values replaced by the mean), so that the missing value
// flag never enters the spline.
char ask_normalise() {
  const char answer = ask_option("(1x,'Normalize the input data first? y/n',t45,'==> ',$)");
  return answer == 'y' ? 'y' : 'n';
}

// Filters, lists and plots series k; returns false when the series is left out because it
// has too few years for the spline (its too-short code is never listed as data).
bool filter_series(SeriesTable& table, std::int32_t k, std::int32_t period, char normalise,
                   char full_range) {
  const auto uk = static_cast<std::size_t>(k);
  const std::int32_t full_count = table.counts[uk];
  const std::int32_t full_first = table.first_years[uk];
  const smoothing::Trim trim = smoothing::trim_series(table, k);
  if (smoothing::left_out_too_short(table, k)) return false;
  const std::int32_t n = table.counts[uk];
  const auto un = static_cast<std::size_t>(n);

  std::vector<float> data(un, 0.0f);
  std::vector<float> line(un, 0.0f);
  std::vector<float> ys(un, 0.0f);
  std::vector<float> valid;
  for (std::size_t i = 0; i < un; ++i) {
    data[i] = static_cast<float>(table.value(trim.lead + static_cast<std::int32_t>(i), k));
    line[i] = data[i];
    if (data[i] != table.flag) valid.push_back(data[i]);
  }
  float mean = 0.0f;
  float sd = 0.0f;
  smoothing::mnsd(valid, static_cast<std::int32_t>(valid.size()), mean, sd);

  for (std::size_t i = 0; i < un; ++i) {
    const bool missing = data[i] == table.flag;
    if (normalise == 'y') {
      // A series without spread has standard scores of 0.
      data[i] = missing || !(sd > 0.0f) ? 0.0f : (data[i] - mean) / sd;
      line[i] = 0.0f;
    } else if (normalise == 'n') {
      if (missing) data[i] = mean;
      line[i] = mean;
    }
  }
  if (normalise == 'y') mean = 0.0f;

  float p = 0.0f;
  smoothing::spline(n, data, ys, p, period, smoothing::kSeriesSplineCapacity);

  const textio::Text& name = table.names[uk];
  textio::write(kListingUnit, "(/1x,'Input series is: ',a)", name);
  textio::write(kListingUnit, "(' year      unfilt      spline      resids        mean')");
  for (std::size_t i = 0; i < un; ++i) {
    const std::int32_t year = table.first_years[uk] + static_cast<std::int32_t>(i);
    const float resid = data[i] - ys[i];
    textio::write(kListingUnit, "(i5,4f12.3)", year, data[i], ys[i], resid, line[i]);
  }

  if (full_range == 'n') {
    smoothing::curvefilt::plot1(data, ys, line, n, table.first_years[uk], name, normalise);
  } else if (full_range == 'y') {
    // The series' untrimmed years: the mean before the first valid year, 0 after the last.
    const smoothing::FullRangeVectors all =
        smoothing::full_range_vectors(data, ys, n, trim.lead, full_count, mean);
    smoothing::curvefilt::plot1(all.series, all.spline, all.mean, full_count, full_first, name,
                                normalise);
  }
  return true;
}

void curvefilt_main() {
  textio::Text input_name(kNameLength);
  textio::Text output_name(kNameLength);

  // Names longer than 80 characters are refused and asked again; "/" in column 1 of the input
  // file ends the run whatever follows it.
  textio::ask_fitting("(/1x,'Enter the input file (/ to exit)',t45,'==> ',$)", input_name,
                      "/");
  if (input_name[0] == '/') textio::stop(" ");
  textio::open(kTableUnit, input_name.trimmed(), textio::OpenStatus::Old);

  textio::ask_fitting("(1x,'Enter the output file',t45,'==> ',$)", output_name);
  textio::open(kListingUnit, output_name.trimmed(), textio::OpenStatus::Unknown);

  SeriesTable table;
  smoothing::rdtabdat(kTableUnit, input_name.trimmed(), smoothing::kTableMaxRows,
                      smoothing::kCurvefiltMaxColumns, table);
  textio::close(kTableUnit);

  const std::int32_t period =
      smoothing::ask_period("(/1x,'Enter the 50% frequency response cutoff',t45,'==> ',$)");
  const char normalise = ask_normalise();
  const char full_range = ask_option("(1x,'Maximum x-axis range for all plots? y/n',t45,'==> ',$)");
  const smoothing::ColumnRange columns = smoothing::ask_column_range(table.ncol);

  std::int32_t listed = 0;
  for (std::int32_t k = columns.start - 1; k < columns.end; ++k) {
    if (filter_series(table, k, period, normalise, full_range)) ++listed;
  }
  textio::close(kListingUnit);
  if (listed == 0) smoothing::stop_none_smoothed();
}

}  // namespace

int main(int /*argc*/, char** argv) {
  textio::RunOptions options;
  options.press_return_at_end = true;
  options.chdir_to_program = true;
  return textio::run_program(argv[0], options, curvefilt_main);
}
