// Orthogonal spatial regression: the predictands' eigenvalue cutoff question, their principal
// component analysis, the retained scores in place of the predictands, and after screen the
// eigenvector reconstruction file and the back-transform into predictand units.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tavik/driver/calibrated_run.h"
#include "tavik/driver/dialogue.h"
#include "tavik/kernel/matrix.h"

namespace tavik {

// The eigenvalue cutoff criterion: 0 first m, 1 eigenvalue-1, 2 cumulative percent, 3 PVP,
// 4 all; m for criterion 0, percent for criterion 2.
struct EigenCutoff {
  std::int32_t criterion = 0;
  std::int32_t m = 0;
  float percent = 0.0f;
};

// Asks (or replays) the criterion and its number; writes the answer lines (interactive) and
// the listing line (both modes). ny bounds m.
EigenCutoff ask_eigen_cutoff(const Dialogue& dlg, int ny);

// The retained count of the analysis of eigenvalues[0..M-1] (as htdql returned them): lists
// every component, rescales eigenvalues[0..M-1] in place and returns the retained count.
// Only the first `resolved` components carry variance (resolved_components); the others are
// not retained, and the listing says how many were left out.
int analyse_eigenvalues(std::span<float> eigenvalues, int M, EigenCutoff cutoff, int resolved);

// What orthogonal spatial regression keeps between its steps.
struct OsrState {
  int full_ny = 0;                 // predictand count before the scores replaced them
  int retained = 0;                // eigenvectors kept
  std::vector<float> eigenvalues;  // rescaled (first M), as listed
  std::vector<float> mean, sd;     // predictand standardisation vectors
  Matrix<float> vectors;           // the retained eigenvectors: full_ny x retained
  Matrix<float> back;              // back-transformed reconstructions: predictor years x full_ny
};

// Decomposes the predictand correlation submatrix in place (run.predictand_corr, or the
// predictand block of the combined correlation matrix when that view is empty), analyses the
// eigenvalues, writes the loadings and score files with the save flag, replaces the
// predictands' first columns by the retained scores, keeps the retained eigenvectors in
// osr.vectors (run.predictand_corr then views them), rebuilds the calibration matrix and the
// combined correlation matrix, and sets run.ny to the retained count.
void osr_scores(CalibratedRun& run, EigenCutoff cutoff, OsrState& osr);

// After screen: the eigenvector reconstruction file (model_list[0..n_models-1] the eigenvector
// of each score model) and the back-transformed reconstructions in osr.back; run.ny becomes the
// full predictand count again.
void osr_back_transform(CalibratedRun& run, MatrixView<const float> recon, int n_models,
                        std::span<const std::int32_t> model_list, OsrState& osr);

}  // namespace tavik
