// What the reading, prewhitening, lags and calibration of a run leave for the regression,
// verification and end of the run: views of the run's arrays with their counts and periods.
#pragma once

#include <span>

#include "tavik/kernel/matrix.h"
#include "textio/text.h"

namespace tavik {

// All matrices are column-major views of the run's own arrays (the run owns them; these
// steps write into those marked "changed"). Years map to rows from each matrix's first year:
// row t holds first_year + t. Coordinates arrays: row = variable, column 0 longitude, 1 latitude.
struct CalibratedRun {
  char replay_flag = 'N';  // "Y"/"y": answers come from the old answer log
  char save_flag = 'N';    // "Y"/"y": the optional save files are written

  // Predictors, standardised with the calibration statistics over all their years.
  MatrixView<const float> predictors;
  int first_year = 0;  // after the southern-hemisphere shift
  int n_years = 0;
  int nx = 0;
  MatrixView<const float> predictor_coords;
  std::span<const textio::Text> predictor_labels;

  // Predictands after prewhitening and lags (changed: orthogonal spatial regression puts the
  // retained eigenvector scores into its first columns).
  MatrixView<float> predictands;
  int predictand_first_year = 0;
  int predictand_n_years = 0;
  int ny = 0;
  MatrixView<const float> predictand_coords;
  // The predictands as read (before prewhitening and lags), from raw_first_year.
  MatrixView<const float> raw_predictands;
  int raw_first_year = 0;
  // The actual predictands: the predictands after prewhitening and lags, same years and
  // columns as `predictands` (changed: reddened at the end of a prewhitened run).
  MatrixView<float> actual_predictands;

  // The predictands' prewhitening: answer, AR period and AR table (kArTableRows rows, one
  // column per predictand; a lagged or led predictand has the model of the predictand it was
  // made from; columns beyond the table count as order 0 with mean 0).
  char predictand_prewhiten = 'N';
  int ar_first_year = 0;
  int ar_n_years = 0;
  MatrixView<const float> predictand_ar_table;
  char predictand_lag = 'N';  // "Y"/"y": the predictands were lagged or led

  // Common and calibration periods.
  int common_first = 0;
  int common_last = 0;
  int cal_first = 0;
  int cal_last = 0;
  int n_cal = 0;

  // Calibration matrix (n_cal rows, at least nx + ny columns: predictors, then predictands),
  // its column means and standard deviations (divisor N) and the combined correlation matrix
  // (changed by orthogonal spatial regression, which rebuilds them with the scores).
  MatrixView<float> calibration;
  std::span<const float> cal_means;
  std::span<const float> cal_sds;
  MatrixView<float> combined_corr;
  // The predictand correlation submatrix, ny x ny, when it is held apart; left empty, the
  // predictand block of the combined correlation matrix stands for it. Orthogonal spatial
  // regression decomposes it in place and then points this view at the retained eigenvectors
  // (changed).
  MatrixView<float> predictand_corr;
};

}  // namespace tavik
