// screen: point-by-point regression: for every predictand, the predictors whose calibration
// correlation passes a significance test, their principal components, and a regression of
// the predictand on the retained components, reconstructed over every predictor year.
#pragma once

#include <cstdint>
#include <span>

#include "tavik/kernel/matrix.h"
#include "textio/text.h"

namespace tavik {

// The arrays and bounds that the main program lends to screen. Matrices are column-major
// with the caller's leading dimensions (their row capacities); element (t, j) is 0-based.
// Every array is checked against the counts it must hold before anything is asked. The work
// arrays (calibration, submatrix, eigenvalues, work, scratch, cal_means, cal_sds, corr_work)
// may instead all be left empty: screen then sizes its own to the predictors that pass; it
// always does when it screens predictands side by side on worker threads, and the caller's
// work arrays then keep what they held.
struct ScreenArrays {
  // Predictors standardised with the calibration means and standard deviations; row t is
  // year first_year + t (max_years rows). Rows 0..n_years-1 are used.
  MatrixView<const float> predictors;
  int n_years = 0;
  int first_year = 0;
  // Predictands (or predictand scores), column i = predictand i (200 rows).
  MatrixView<const float> predictands;
  int predictand_first_year = 0;
  // Work: per predictand the component scores and the predictand over the calibration years,
  // then the actual values, estimates and residuals (200 rows, at least 3 columns).
  MatrixView<float> calibration;
  int n_cal = 0;
  int cal_first_year = 0;
  // Combined correlation matrix: (j, nx + i) correlation of predictor j with predictand i,
  // (j, j') correlation of predictors j and j'.
  MatrixView<const float> combined_corr;
  int nx = 0;  // predictor count
  int ny = 0;  // predictand count
  // Principal-component work: correlations of the passing predictors, then eigenvectors.
  MatrixView<float> submatrix;
  std::span<float> eigenvalues;
  // Work: the passing predictors over all predictor years, then the component scores.
  MatrixView<float> work;
  // Out: column m = reconstruction of model m over the predictor years.
  MatrixView<float> reconstruction;
  std::span<float> scratch;
  // Work, out: order of entry of the components; element 0 = number of models on return
  // (one element is enough with empty work arrays).
  std::span<std::int32_t> model_order;
  // Out: column i = the passing predictors of predictand i (1-based numbers), in order; may
  // be left empty when the caller does not read them.
  MatrixView<std::int32_t> screened_lists;
  // Out: entries 0..M-1 the predictand numbers (1-based) of the models, entries M..ny-1
  // the pass counts of the predictands M+1..ny.
  std::span<std::int32_t> model_list;
  // Work, overwritten by cross.
  std::span<float> cal_means;
  std::span<float> cal_sds;
  MatrixView<float> corr_work;
  int list_unit = 6;
  char replay_flag = 'N';
  // Predictor coordinates: column 0 longitude, column 1 latitude.
  MatrixView<const float> coords;
  // "Y" or "y": the screened-predictor, loadings and score files are written.
  char save_flag = 'N';
  // Out: correlation, beta and standard error of every passing predictor (3 columns).
  MatrixView<float> corr_beta;
  // Predictor labels (80 characters each).
  std::span<const textio::Text> var_labels;
  // Out: entries 0..M-1 the predictand numbers of the models.
  std::span<std::int32_t> model_list_copy;
};

// Asks screen's questions once (or replays them from the old answer log when replay_flag is
// "Y" or "y"), then screens, decomposes and regresses every predictand, writing the console,
// listing and per-predictand files in predictand order. Returns with at least one model; ends
// the run with the stop text "No regression models passed" when none results, and with a
// blank stop text on "/" at a question or at the pause after a model.
//
// With more than 10 predictands (no console detail, no pause) and more than one OpenMP
// thread, the predictands are computed side by side, each on one thread, and their output
// and models are committed in predictand order on the calling thread: the console, the
// listing, the files and every result are those of one predictand after another.
void screen(const ScreenArrays& a);

// The cumulative-percent rule of principal-component retention: whether the cumulative
// percent of the components up to this one (`last`: the last of them) exceeds `percent`.
// The components' percents sum to exactly 100, so the last cumulative percent counts as 100
// whatever the 4-byte running sum gives, and no cumulative percent exceeds 100: with a
// percent of 100 the rule never fires.
inline bool cumulative_percent_exceeds(float cum_percent, bool last, float percent) {
  return percent < 100.0f && (last || cum_percent > percent);
}

}  // namespace tavik
