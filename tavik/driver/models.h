// Regression and verification of the models: the method question, screen (with orthogonal
// spatial regression around it for method 2), and the verification of every model with its
// summary tables.
#pragma once

#include <cstdint>
#include <vector>

#include "tavik/driver/calibrated_run.h"
#include "tavik/driver/dialogue.h"
#include "tavik/driver/verification.h"
#include "tavik/kernel/matrix.h"

namespace tavik {

// What the models leave for the end of the run.
struct ModelResults {
  char method = ' ';       // "1" point by point, "2" orthogonal spatial regression
  int screen_models = 0;   // models built by screen (element 1 of the model order vector)
  int n_models = 0;        // models of the reconstruction matrix (method 2: every predictand)
  Matrix<float> recon;     // reconstruction matrix: predictor years x models
  std::vector<std::int32_t> model_list;       // screen's model list
  std::vector<std::int32_t> model_list_copy;  // model numbers after the summary tables
  VerificationPeriod period;
  char length = 's';  // verification output length (stays "s" when it is not asked)
  VerificationResults results;

  bool orthogonal() const { return method == '2'; }
  // The predictand number p(k) (1-based) of model k (0-based) of the reconstruction matrix.
  std::int32_t predictand(int k) const { return orthogonal() ? k + 1 : model_list[k]; }
  std::vector<std::int32_t> predictands() const;
};

// The method question (asked until "1", "2" or "/"; replayed as read), its answer line and its
// listing line.
char ask_method(const Dialogue& dlg);

// screen on the run's predictors and predictands (or scores) with work arrays sized to the
// run: fills m.recon, m.model_list, m.model_list_copy and m.screen_models. recon_cols is the
// column count of the reconstruction matrix (at least run.ny).
void run_screen(const CalibratedRun& run, int recon_cols, ModelResults& m);

// The whole step: method, (orthogonal: eigenvalue cutoff and scores), screen, (orthogonal:
// eigenvector reconstruction file and back-transform), verification with its summary tables,
// (orthogonal: the back-transformed reconstructions into the reconstruction matrix).
void regress_and_verify(CalibratedRun& run, ModelResults& m);

}  // namespace tavik
