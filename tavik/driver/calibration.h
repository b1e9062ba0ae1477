// Common period and calibration: the southern-hemisphere shift of the predictor years, the
// common period, the calibration period question, the calibration matrix with its cross and
// the predictors standardised with the calibration statistics.
#pragma once

#include <span>
#include <vector>

#include "tavik/driver/read_sets.h"
#include "tavik/driver/start_run.h"
#include "tavik/kernel/matrix.h"

namespace tavik {

struct YearPeriod {
  int first = 0;
  int last = 0;
  int n_years() const { return last - first + 1; }
};

// What the calibration leaves for the regression steps.
struct Calibration {
  YearPeriod common;
  YearPeriod period;  // the calibration period, inside the common period
  int n_cal = 0;
  int n_predictors = 0;
  int n_predictands = 0;
  int n_cols = 0;                     // n_predictors + n_predictands
  Matrix<float> matrix;               // n_cal rows x n_cols: predictors, then predictands
  std::vector<float> means;           // per calibration column, before standardising
  std::vector<float> sds;             // per calibration column (divisor N; 0 for a constant one)
  Matrix<float> corr;                 // combined correlation matrix, n_cols x n_cols
};

// Moves the predictor years one year later (southern-hemisphere set 1) or earlier (set 2) when
// the southern-hemisphere answer is Y or y; the rows stay where they are.
void shift_southern_hemisphere(VariableSet& predictors, const RunStart& run);

// The later first year and the earlier last year of the two sets (empty when they do not
// overlap: n_years() 0 or negative).
YearPeriod common_period(const VariableSet& predictors, const VariableSet& predictands);

// Copies the calibration years of both sets into `cal.matrix` (sized n_cal x n_cols).
void fill_calibration_matrix(Calibration& cal, const VariableSet& predictors,
                             const VariableSet& predictands);

// The whole step: shift, common period, calibration period (asked or replayed), calibration
// matrix, cross and standardised predictors. The predictand correlations stay in the
// combined correlation matrix; only orthogonal spatial regression decomposes them.
void calibrate(RunSets& sets, const RunStart& run, Calibration& cal);

}  // namespace tavik
