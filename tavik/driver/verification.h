// Verification of the models: the verification period, the verification-length question, the
// per-model verification on calibration and verification years, the statistics store, the
// calibration moments, the verification summary array and the four summary tables.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "tavik/driver/calibrated_run.h"
#include "tavik/driver/dialogue.h"
#include "tavik/kernel/matrix.h"

namespace tavik {

// The common-period years outside the calibration period: block 1 before it, block 2 after.
struct VerificationPeriod {
  int first1 = 0, last1 = 0, count1 = 0;
  int first2 = 0, last2 = 0, count2 = 0;
  int total() const { return count1 + count2; }
};
VerificationPeriod verification_period(const CalibratedRun& run);

// Fewer verification years than this: only the calibration statistics are computed.
inline constexpr int kMinVerificationYears = 5;

// Per model: the 19 statistics of each of the four tables (0 calibration, 1 calibration
// first-differenced, 2 verification, 3 verification first-differenced), the calibration
// moments (divisor n - 1) and the verification summary array row (10 reals).
struct VerificationResults {
  static constexpr int kStats = 20;
  static constexpr int kTables = 4;
  static constexpr int kSummaryCols = 10;

  explicit VerificationResults(int n_models = 0) { resize(n_models); }
  void resize(int n_models);
  int n_models() const { return n_; }
  float& stat(int k, int s, int t) { return store_[(static_cast<std::size_t>(k) * kTables + t) * kStats + s]; }
  float stat(int k, int s, int t) const { return store_[(static_cast<std::size_t>(k) * kTables + t) * kStats + s]; }

  std::vector<float> actual_mean, actual_sd, recon_mean, recon_sd;  // calibration moments
  Matrix<float> summary;  // n_models x 10, starts zeroed

 private:
  int n_ = 0;
  std::vector<float> store_;
};

// Which verification runs: its long-output headings, its table titles and row formats.
enum class VerificationPass {
  PointByPoint,     // point-by-point models
  Scores,           // orthogonal spatial regression, pass 0: the eigenvector-score models
  Backtransformed,  // orthogonal spatial regression, pass 1: the back-transformed predictands
  Reddened,         // the reddened reconstructions at the end of a prewhitened run
};

// One model's two series: the actual values (from actual_first_year) and the reconstruction
// (from recon_first_year), as columns of their matrices.
struct ModelSeries {
  const float* actual = nullptr;
  int actual_first_year = 0;
  const float* recon = nullptr;
  int recon_first_year = 0;
};

// The settings of verification shared by every model.
struct VerificationSetup {
  const CalibratedRun* run = nullptr;
  VerificationPeriod period;
  char length = 's';  // "L" or "l": long output
};

// A pair matrix for verify sized to the run: the larger of the calibration and verification
// year counts (two at least), seven columns.
Matrix<float> make_pair_matrix(const CalibratedRun& run, const VerificationPeriod& period);

// The verification-length question: asked (blank becomes "s", answer line logged) or replayed
// with "(t38,a)"; a replay at the end of the old log takes "s" and appends the line
// "Verification output length:" with "s" to the old log.
char ask_verification_length(const Dialogue& dlg);

// The per-model verification of model k (0-based) with predictand number p (1-based): tables
// 0 to 3 of the store and the calibration moments of model k; long-output headings per pass.
void verify_model(const VerificationSetup& setup, VerificationPass pass, int k, int p,
                  const ModelSeries& series, Matrix<float>& pair, VerificationResults& res);

// The calibration statistics only (too few verification years): table 0 of the store, the
// calibration moments and columns 1 to 5 of the summary row of model k (predictand p).
void verify_calibration_only(const VerificationSetup& setup, int k, int p,
                             const ModelSeries& series, Matrix<float>& pair,
                             VerificationResults& res);

// The pause after a model with long output in an interactive run with at most 10 predictands.
void pause_after_verification(const VerificationSetup& setup, int predictand_count);

// The predictand count of a pass without pauses (the reddened verification).
inline constexpr int kNoPause = std::numeric_limits<int>::max();

// Verifies models 0..n_models-1: verify_one(k, pair) verifies model k with `pair` as its pair
// matrix (and touches nothing of the other models); the pause after each model follows it
// (predictand_count as pause_after_verification takes it). When no pause can come the models
// are verified side by side on worker threads, their long output (and any pause line of
// moment) performed in model order, as one model after another would give it.
void verify_models(const VerificationSetup& setup, int n_models, int predictand_count,
                   const std::function<void(int k, Matrix<float>& pair)>& verify_one);

// The four summary tables of a pass over n_models models, p[k] the predictand number of model
// k: console and listing; sets model_list_copy[k] := k + 1 and refills the summary array.
void print_summary_tables(VerificationPass pass, int n_models, std::span<const std::int32_t> p,
                          MatrixView<const float> predictand_coords, VerificationResults& res,
                          std::span<std::int32_t> model_list_copy);

// Columns 1 to 5 (after table 1) or 6 to 10 (after table 3) of summary row k.
void fill_summary_calibration(VerificationResults& res, int k, int p,
                              MatrixView<const float> predictand_coords);
void fill_summary_verification(VerificationResults& res, int k);

}  // namespace tavik
