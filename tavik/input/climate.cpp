// climate: the number of climate datasets, the datasets read by season, their variables
// copied into the series matrix and missing values replaced by their variable's mean.
#include "tavik/input/climate.h"

#include <stdexcept>

#include "tavik/driver/dialogue.h"
#include "tavik/input/climate_mask.h"
#include "tavik/input/season.h"
#include "tavik/input/variable_set.h"
#include "textio/io.h"

namespace tavik {
namespace {

using textio::kConsole;

int dataset_count(const Dialogue& dlg, int list_unit, int max_vars) {
  const Question q{.replay = "(t35,i4)",
                   .buffer = 4,
                   .offers = kNone,
                   .show = [max_vars] {
                     textio::write(kConsole,
                                   "(/1x,'How many climate datasets (max = ',i5,')',t45,'==> ',$)",
                                   max_vars);
                   }};
  const int n = dlg.ask_int(q, "(i4)", [](std::int32_t v) {
                     return v >= 1 && v <= kMaxClimateDatasets;
                   }).value;
  // A logged count outside the range would leave the datasets no slots (or divide by zero).
  if (n < 1 || n > kMaxClimateDatasets) {
    textio::write(kConsole,
                  "(/t5,'*** Number of climate datasets in the answer log is not 1 to ',i4,"
                  "' ***'/)",
                  kMaxClimateDatasets);
    textio::write(list_unit,
                  "(/t10,'*** Number of climate datasets in the answer log is not 1 to ',i4,"
                  "' ***'/)",
                  kMaxClimateDatasets);
    textio::stop_failed(" ");
  }
  dlg.log("(1x,'Number of climate datasets',t35,i4)", n);
  textio::write(list_unit, "(/t10,'Number of climate datasets:',t42,i4)", n);
  return n;
}

// Replaces the missing values of column v by the mean of its present values, in row order,
// and lists the years replaced.
void replace_missing(MatrixView<float> x, int v, int n_years, int first_year, int list_unit) {
  float sum = 0.0f;
  int count = 0;
  for (int i = 0; i < n_years; ++i) {
    if (!is_missing_climate(x(i, v))) {
      sum += x(i, v);
      ++count;
    }
  }
  if (count == n_years) return;
  if (count == 0) {
    // No value to take a mean of: the variable stays missing, and says so.
    textio::write(kConsole, "(/t5,'*** Var ',i3,': every value is missing ***')", v + 1);
    textio::write(list_unit, "(/t10,'*** Var ',i3,': every value is missing ***')", v + 1);
    return;
  }
  const float mean = sum / static_cast<float>(count);
  std::vector<std::int32_t> years;
  for (int i = 0; i < n_years; ++i) {
    if (is_missing_climate(x(i, v))) {
      x(i, v) = mean;
      years.push_back(first_year + i);
    }
  }
  textio::write(list_unit, "(/t10,'Var ',i3,3x,'missing values replaced by mean in years:')",
                v + 1);
  textio::write(list_unit, "(t10,15i5)", years);
}

}  // namespace

int climate(Matrix<float>& x, Matrix<float>& /*work*/, std::vector<textio::Text>& var_labels,
            int& n_years, int& n_vars, int& n_datasets, int& first_year, int& first_mask_position,
            std::vector<ClimateBlock>& blocks, char orientation, int data_unit, int list_unit,
            int max_years, int max_vars, char replay_flag, MatrixView<float> coords,
            char coord_option) {
  if (orientation != 'c' && orientation != 'C')
    throw std::invalid_argument("climate: only the column layout (orientation c) is built");
  const Dialogue dlg(replay_flag);
  const int n_asked = dataset_count(dlg, list_unit, max_vars);
  const int slots = kClimateSlots / n_asked;

  const SeasonResult read = season(var_labels, data_unit, list_unit, slots, n_asked, replay_flag,
                                   coords, coord_option, max_vars);
  n_datasets = static_cast<int>(read.kept.size());
  n_vars = read.n_vars;
  n_years = read.n_years;
  first_year = read.first_year;
  first_mask_position = read.first_mask_position;
  blocks.clear();
  for (const ClimateDataset& d : read.kept) blocks.push_back({d.n_vars, d.first_mask_position});
  textio::write(kConsole, "(/1x,'Number of climate data sets read: ',i6)", n_datasets);
  textio::write(kConsole, "(1x,'Total number of climate variables: ',i5)", n_vars);
  if (n_years > max_years) {
    textio::write(kConsole, "(/t5,'*** Common interval too long (>',i4,' years) ***'/)",
                  max_years);
    textio::write(list_unit, "(/t10,'*** Common interval too long (>',i4,' years) ***'/)",
                  max_years);
    textio::stop_failed(" ");
  }

  // Every column gets a label (the header lines stand in labels 0 to n_datasets - 1).
  ensure_labels(var_labels, n_vars);

  // Column j is the j-th variable over all kept datasets, in dataset order; each variable
  // carries the point of its dataset (every month and season of a station stands where the
  // station stands).
  x.resize(max_years, n_vars);
  int column = 0;
  for (const ClimateDataset& d : read.kept) {
    for (int v = 0; v < d.n_vars; ++v, ++column) {
      for (int i = 0; i < n_years; ++i) x(i, column) = d.at(i, v);
      if (column < coords.ld() && coords.cols() >= 2) {
        coords(column, 0) = d.longitude;
        coords(column, 1) = d.latitude;
      }
    }
  }

  for (int v = 0; v < n_vars; ++v) replace_missing(x.view(), v, n_years, first_year, list_unit);
  return read.n_read;
}

}  // namespace tavik
