// screen's per-predictand files: screened predictors, predictor loadings, component scores,
// and the correlations and betas table.
#pragma once

#include <cstdint>
#include <span>

#include "tavik/kernel/matrix.h"
#include "textio/text.h"

namespace tavik {

// Unit on which screen's files are written, one at a time.
inline constexpr int kScreenFileUnit = 18;

// "tavikOSX_ind_screened_dep_var_<i>.txt": the passing predictors (list, 1-based numbers)
// as the predictor matrix holds them, one line per predictor year.
void write_screened_predictors(int predictand, std::span<const std::int32_t> list,
                               MatrixView<const float> predictors, int n_years, int first_year);

// "tavikOSX_ind_eigenloads_dep_var_<i>.txt": the loadings of the passing predictors on the
// k retained eigenvectors (columns 0..k-1 of `vectors`), one line per passing predictor.
void write_predictor_loadings(int predictand, std::span<const std::int32_t> list, int k,
                              MatrixView<const float> coords, MatrixView<const float> vectors);

// "tavikOSX_ind_pcscores_dep_var_<i>.txt": the unstandardised scores of components 0..k-1
// (columns of `scores`), one line per predictor year.
void write_pc_scores(int predictand, int k, MatrixView<const float> scores, int n_years,
                     int first_year);

// "tavikOSX_ind_corrs_betas_<i>.txt": position, predictor number, coordinates, correlation,
// beta and standard error (columns 0..2 of corr_beta) and label of every passing predictor.
void write_corrs_betas(int predictand, std::span<const std::int32_t> list,
                       MatrixView<const float> coords, MatrixView<const float> corr_beta,
                       std::span<const textio::Text> var_labels);

}  // namespace tavik
