// The two variable sets of a run: reading each from its data file through readit, its raw
// intermediate file, month labels for climate sets, then prewhitening, lags and cross.
#pragma once

#include <string>
#include <vector>

#include "tavik/driver/start_run.h"
#include "tavik/input/variable_set.h"
#include "tavik/kernel/matrix.h"
#include "textio/text.h"

namespace tavik {

// Capacities of a run (checked by the readers and lagit; the driver's arrays are sized to the
// data actually read).
inline constexpr int kMaxSetVars = 3301;
inline constexpr int kMaxPredictorYears = 2500;
inline constexpr int kMaxPredictandYears = 200;
inline constexpr int kMaxCalibrationColumns = 2 * kMaxSetVars;

// What differs between the predictor and the predictand set.
struct SetRole {
  bool predictors = true;
  int max_years = kMaxPredictorYears;  // year capacity: the series matrix's leading dimension
  int data_unit = 3;
  const char* prefix = "tavikOSX_ind_";  // intermediate-file prefix
};
inline constexpr SetRole kPredictorRole{true, kMaxPredictorYears, 3, "tavikOSX_ind_"};
inline constexpr SetRole kPredictandRole{false, kMaxPredictandYears, 4, "tavikOSX_dep_"};

// One variable set with everything the run keeps of it.
struct VariableSet {
  VariableSetRecord record;
  Matrix<float> x;       // series matrix: max_years rows, one column per variable
  Matrix<float> coords;  // one row per variable: longitude, latitude
  int last_year = 0;
  textio::Text file_name{40};
  // Prewhitening (Y or y: prewhitened over the AR period, models in ar_table).
  textio::Text prewhiten{1};
  int ar_first_year = 0;
  int ar_last_year = 0;
  int ar_n_years = 0;
  Matrix<float> ar_table;  // kArTableRows rows, one column per variable (after lags: the
                           // model of the variable each lagged or led one was made from)
  // Lags and leads (Y or y: the set was replaced by its lagged and led variables).
  textio::Text lag_answer{1};
  std::vector<textio::Text> lag_mask;
};

// Both sets as the calibration receives them.
struct RunSets {
  VariableSet predictors;
  VariableSet predictands;
  Matrix<float> raw_predictands;     // the predictands as read (before prewhitening and lags)
  Matrix<float> actual_predictands;  // the predictands after prewhitening and lags
};

// The data-kind word of an intermediate file name: "ring_widths", "tr_indices", "climate",
// "series", "cases" (empty for any other code).
std::string data_kind_word(int data_kind);

// Asks (or replays) the set's data file until one opens on role.data_unit, reads the set
// through readit, writes the raw intermediate file when save_flag is Y or y, sets the last
// year and relabels monthly climate variables.
void read_variable_set(VariableSet& set, const SetRole& role, const RunStart& run);

// The predictors, then the predictands: read, prewhitened, lagged and passed to cross (the
// predictors standardised over their whole period, the predictands left as they are), with
// the raw and actual predictand copies.
void read_variable_sets(RunSets& sets, const RunStart& run);

}  // namespace tavik
