// The regression stage of screen for one predictand: component scores, standardisation,
// stepwise entry by decreasing squared correlation, the chosen order, coefficients,
// diagnostics and the reconstruction.
#pragma once

#include <cstdint>
#include <span>

#include "tavik/kernel/screen.h"
#include "tavik/kernel/screen_dialogue.h"

namespace tavik {

// One predictand whose principal components are known.
struct ScreenedPredictand {
  int number = 0;                         // predictand number (1-based)
  std::span<const std::int32_t> list;     // passing predictors (1-based), n = list.size()
  int k = 0;                              // retained components (1 with one passing predictor)
  bool console_detail = false;            // at most 10 predictands: tables on the console too
};

// t of a correlation r over n calibration years: r / sqrt((1 - r^2) / (n - 2)). A |r| that
// rounding has put above 1 counts as a perfect correlation (1 - r^2 taken as 0).
float correlation_t(float r, float n);

// Regresses predictand p on its k retained components (eigenvectors in columns 0..k-1 of
// a.submatrix with two or more passing predictors; the predictor itself, already copied to
// column 0 of a.work and a.calibration, with one). Writes the step table, the model, its
// diagnostics and the per-predictand files. When a model is made its reconstruction goes to
// column recon_col of a.reconstruction and true is returned (the caller numbers the model).
bool pc_regression(const ScreenArrays& a, const ScreenSettings& s, const ScreenedPredictand& p,
                   int recon_col);

}  // namespace tavik
