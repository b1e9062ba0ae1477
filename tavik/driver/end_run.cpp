// End of a run: white and reddened, or non-prewhitened, result files and the stop text.
#include "tavik/driver/end_run.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "tavik/driver/tables.h"
#include "tavik/driver/verification.h"
#include "tavik/kernel/ar_models.h"
#include "textio/io.h"

namespace tavik {

namespace {

constexpr int kCon = textio::kConsole;
// Year capacities of the reconstruction matrix and of the predictand matrices (the room that
// backcasts may take in front of a series).
constexpr int kReconYearCapacity = 2500;
constexpr int kPredictandYearCapacity = 200;

// The AR model of one column of an AR table; a column beyond the table is order 0, mean 0.
struct ArModel {
  std::array<float, kArMaxOrder> phi{};
  int order = 0;
  float mean = 0.0f;
};
ArModel ar_model(MatrixView<const float> table, int col) {
  ArModel a;
  if (col < 0 || col >= table.cols() || table.ld() < kArTableRows) return a;
  for (int i = 0; i < kArMaxOrder; ++i) a.phi[i] = table(i, col);
  a.order = std::clamp(static_cast<int>(table(ar_order_row(kArMaxOrder), col)), 0, kArMaxOrder);
  a.mean = table(ar_mean_row(kArMaxOrder), col);
  return a;
}

std::span<float> column(MatrixView<float> m, int j, int n) { return {m.col(j), static_cast<std::size_t>(n)}; }

}  // namespace

void rescale_reconstructions(ModelResults& m, int n_years) {
  const VerificationResults& r = m.results;
  for (int k = 0; k < m.n_models; ++k) {
    const float rm = r.recon_mean[k], rsd = r.recon_sd[k];
    const float am = r.actual_mean[k], asd = r.actual_sd[k];
    for (int t = 0; t < n_years; ++t) {
      const float v = m.recon(t, k);
      m.recon(t, k) = rsd != 0.0f ? (v - rm) / rsd * asd + am : v - rm + am;
    }
  }
}

void redden_and_verify(CalibratedRun& run, ModelResults& m) {
  // The AR period ends at the predictor last year at the latest.
  const int pred_last = run.first_year + run.n_years - 1;
  if (run.ar_first_year + run.ar_n_years - 1 > pred_last)
    run.ar_n_years = pred_last - run.ar_first_year + 1;
  // It must also lie in the years that both the reconstructions and the actual predictands
  // hold: it was chosen on the predictands as read, before the predictor years were moved
  // for the southern hemisphere and before the lags and leads shortened the predictands.
  const int present_first = std::max(run.first_year, run.predictand_first_year);
  const int present_last = run.predictand_first_year + run.predictand_n_years - 1;
  const bool cut = run.ar_first_year < present_first ||
                   run.ar_first_year + run.ar_n_years - 1 > present_last;
  if (cut) {
    const int last = std::min(run.ar_first_year + run.ar_n_years - 1, present_last);
    run.ar_first_year = std::max(run.ar_first_year, present_first);
    run.ar_n_years = last - run.ar_first_year + 1;
  }
  const int ar_last = run.ar_first_year + run.ar_n_years - 1;
  const int rrow_first = run.ar_first_year - run.first_year;
  const int rrow_last = ar_last - run.first_year;
  const int prow_first = run.ar_first_year - run.predictand_first_year;
  const int prow_last = ar_last - run.predictand_first_year;

  textio::write(kCon,
                "(//1x,'Final prewhitening of reconstructions prior to adding persistence:  ',"
                "'See output for details'/)");
  textio::write(6, "(//t10,'Final prewhitening of reconstructions prior to adding persistence'/)");
  if (cut)
    textio::write(6, "(t10,'Autoregression period cut to the years present: ',i4,' - ',i4/)",
                  run.ar_first_year, ar_last);
  const int n = m.n_models;
  Matrix<float> recon_ar(kArTableRows, std::max(n, 1));
  const int work_len = std::max({run.n_years, run.predictand_n_years, run.ar_n_years, 1}) +
                       kArMaxOrder;
  std::vector<float> w1(work_len), w2(std::max(run.ar_n_years, 1)), w3(kArMaxOrder);
  armodl(m.recon, recon_ar, run.n_years, n, run.first_year, run.ar_n_years, run.ar_first_year, w1,
         w2, w3, 6, kReconYearCapacity, kArMaxOrder);

  // Reddening: each reconstruction with its predictand's model, each actual predictand with
  // its own.
  for (int k = 0; k < n; ++k) {
    const ArModel a = ar_model(run.predictand_ar_table, m.predictand(k) - 1);
    adred(column(m.recon, k, run.n_years), w1, a.phi, a.order, run.n_years, a.mean, rrow_first,
          rrow_last, kReconYearCapacity);
  }
  for (int j = 0; j < run.ny; ++j) {
    const ArModel a = ar_model(run.predictand_ar_table, j);
    adred(column(run.actual_predictands, j, run.predictand_n_years), w1, a.phi, a.order,
          run.predictand_n_years, a.mean, prow_first, prow_last, kPredictandYearCapacity);
  }

  // Verification of the reddened reconstructions, each first moved to the calibration mean of
  // its actual values.
  const bool lagged = is_yes(run.predictand_lag);
  const MatrixView<const float> actual = lagged ? MatrixView<const float>(run.actual_predictands)
                                                : run.raw_predictands;
  const int actual_first = lagged ? run.predictand_first_year : run.raw_first_year;
  const VerificationSetup setup{&run, m.period, m.length};
  const std::vector<std::int32_t> p = m.predictands();
  verify_models(setup, n, kNoPause, [&](int k, Matrix<float>& pair) {
    const float* act = actual.col(p[k] - 1);
    float sa = 0.0f, sr = 0.0f;
    for (int r = 0; r < run.n_cal; ++r) {
      const int y = run.cal_first + r;
      sa += act[y - actual_first];
      sr += m.recon(y - run.first_year, k);
    }
    const float shift = sa / static_cast<float>(run.n_cal) - sr / static_cast<float>(run.n_cal);
    for (int t = 0; t < run.n_years; ++t) m.recon(t, k) += shift;
    verify_model(setup, VerificationPass::Reddened, k, p[k],
                 {act, actual_first, m.recon.view().col(k), run.first_year}, pair, m.results);
  });
  print_summary_tables(VerificationPass::Reddened, n, p, run.predictand_coords, m.results,
                       m.model_list_copy);
}

void end_of_run(CalibratedRun& run, ModelResults& m) {
  const int n = m.n_models;
  const std::vector<std::int32_t> p = m.predictands();
  const ModelBlock block{p, run.predictand_coords};
  if (is_yes(run.predictand_prewhiten)) {
    write_verification_summary_table("tavikOSX_calver_wht_all.txt", p, m.results.summary, n);
    write_reconstruction_column_table("tavikOSX_wht_recons_col.txt", block,
                                      {kWhiteReconsTitle, {}}, p, m.recon, run.first_year,
                                      run.n_years, n);
    redden_and_verify(run, m);
    write_verification_summary_table("tavikOSX_calver_red_all.txt", p, m.results.summary, n);
    rescale_reconstructions(m, run.n_years);
    write_reconstruction_column_table(
        "tavikOSX_red_recons_col.txt", std::nullopt, {kReddenedReconsTitle, {}},
        std::span<const std::int32_t>(m.model_list_copy).first(n), m.recon, run.first_year,
        run.n_years, n);
    textio::write(kCon, "(/)");
    textio::stop("Finished with reddened tavikOSX reconstructions");
  }
  rescale_reconstructions(m, run.n_years);
  write_verification_summary_table("tavikOSX_calver_npw_all.txt", p, m.results.summary, n);
  write_reconstruction_column_table("tavikOSX_npw_recons_col.txt", block,
                                    {kNonPrewhitenedReconsTitle, {}}, p, m.recon, run.first_year,
                                    run.n_years, n);
  textio::write(kCon, "(/)");
  textio::stop("Finished with non-prewhitened tavikOSX reconstructions");
}

}  // namespace tavik
