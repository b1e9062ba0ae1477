// Regression and verification of the models: method question, screen, verification passes.
#include "tavik/driver/models.h"

#include <algorithm>

#include "tavik/driver/osr.h"
#include "tavik/kernel/screen.h"
#include "tavik/kernel/screen_dialogue.h"
#include "textio/io.h"

namespace tavik {

namespace {

// Takes a calibrated run through regression and verification. The chosen method decides the path:
// point by point hands the predictands straight to screen, while the orthogonal method first
// replaces them by eigenvector scores and afterwards turns the score reconstructions back into
// predictand units. CalibratedRun is changed along the way, above all run.ny, ModelResults
// collects what later steps need, and OsrState carries the eigenvectors and scaling between the
// two orthogonal steps. Verification comes after the back-transform, because it compares in
// predictand units.
constexpr int kCon = textio::kConsole;

// The listing lines and verification-period lines before the passes (step 3 and 5 heads).
void list_period(const VerificationPeriod& v) {
  if (v.count1 > 0 && v.count2 > 0) {
    textio::write(kCon, "(/1x,'The verification periods are: ',i4,' - ',i4,'  and  ',i4,' - ',i4)",
                  v.first1, v.last1, v.first2, v.last2);
    textio::write(6, "(/t10,'The verification periods are: ',i4,' - ',i4,'  and  ',i4,' - ',i4)",
                  v.first1, v.last1, v.first2, v.last2);
  } else {
    // Reached when at least one period is empty: the first one is shown if it has years, otherwise
    // the second.
    const int f = v.count1 > 0 ? v.first1 : v.first2;
    const int l = v.count1 > 0 ? v.last1 : v.last2;
    textio::write(kCon, "(/1x,'The verification period is: ',i4,' - ',i4)", f, l);
    textio::write(6, "(/t10,'The verification period is: ',i4,' - ',i4)", f, l);
  }
}

// Pairs one actual column with one reconstructed column. The bases differ: p is a predictand
// number from 1, k a column index from 0. Each matrix brings its own first year, since their rows
// need not start in the same year.
ModelSeries series_of(MatrixView<const float> actual, int actual_first_year, int p,
                      MatrixView<const float> recon, int recon_first_year, int k) {
  return {actual.col(p - 1), actual_first_year, recon.col(k), recon_first_year};
}

}  // namespace

// With method 2 and three models this gives 1, 2, 3; with method 1 and a model list starting 2, 5
// it gives 2, 5.
std::vector<std::int32_t> ModelResults::predictands() const {
  std::vector<std::int32_t> p(n_models);
  for (int k = 0; k < n_models; ++k) p[k] = predictand(k);
  return p;
}

char ask_method(const Dialogue& dlg) {
  const Question q{
      .prompt = "(/1x,'You may reconstruct a field of predictands one by'/1x,'one or jointly "
                "using predictand eigenvectors. The'/1x,'former is the point-by-point method "
                "championed by'/1x,'T.J. Pell. The latter is the orthogonal spatial'/1x,"
                "'regression method of M.D. Osterby. Take your choice:'/t5,'Point-by-Point "
                "Regression      (1)'/t5,'Orthogonal Spatial Regression  (2)',t45,'==> ',$)",
      .replay = "(t38,a)",
      .offers = kStop};
  // Only the first character counts. A replayed character other than "1" or "2" passes through
  // without an answer or listing line, and orthogonal() then treats it as point by point.
  char c = dlg.ask_char(q).value[0];
  while (!dlg.replay() && c != '1' && c != '2') c = dlg.ask_char(q).value[0];
  const textio::Text code(1, std::string_view(&c, 1));
  if (c == '1') dlg.log("(1x,'Point-by-Point Regression:',t38,a)", code);
  if (c == '2') dlg.log("(1x,'Orthogonal Spatial Regression:',t38,a)", code);
  if (c == '1') dlg.list("(/t10,'Point-by-Point Regression option chosen')");
  if (c == '2') dlg.list("(/t10,'Orthogonal Spatial Regression option chosen')");
  return c;
}

void run_screen(const CalibratedRun& run, int recon_cols, ModelResults& m) {
  // With 10 predictands and 3 retained scores, recon_cols is 10 and run.ny is 3, so 10 columns are
  // made: screen needs room for the score models, and the back-transformed series are later copied
  // into the same matrix. The 1 keeps the arrays from being empty.
  const int cols = std::max({recon_cols, run.ny, 1});
  // Column m is written when model m is made; nothing reads the columns beyond the models.
  m.recon.resize_for_overwrite(std::max(run.n_years, 1), cols);
  m.model_list.assign(cols, 0);
  m.model_list_copy.assign(cols, 0);
  // screen's work arrays are left empty, for screen to size them to the predictors that
  // pass, and so are the screened lists, which nothing here reads.
  Matrix<float> corr_beta(std::max(run.nx, 1), 3);
  std::int32_t model_count = 0;
  ScreenArrays a;
  a.predictors = run.predictors;
  a.n_years = run.n_years;
  a.first_year = run.first_year;
  a.predictands = run.predictands;
  a.predictand_first_year = run.predictand_first_year;
  a.n_cal = run.n_cal;
  a.cal_first_year = run.cal_first;
  a.combined_corr = run.combined_corr;
  a.nx = run.nx;
  a.ny = run.ny;
  a.reconstruction = m.recon;
  // screen returns its model count through this one-element span, so model_count is read only
  // after the call.
  a.model_order = std::span<std::int32_t>(&model_count, 1);
  a.model_list = m.model_list;
  a.list_unit = 6;
  a.replay_flag = run.replay_flag;
  a.coords = run.predictor_coords;
  a.save_flag = run.save_flag;
  a.corr_beta = corr_beta;
  a.var_labels = run.predictor_labels;
  a.model_list_copy = m.model_list_copy;
  screen(a);
  m.screen_models = model_count;
  m.n_models = m.screen_models;
}

void regress_and_verify(CalibratedRun& run, ModelResults& m) {
  const Dialogue dlg(run.replay_flag);
  m.method = ask_method(dlg);
  OsrState osr;
  const bool orth = m.orthogonal();
  if (orth) {
    const EigenCutoff cutoff = ask_eigen_cutoff(dlg, run.ny);
    // Lowers run.ny to the retained count; the full count survives in osr.full_ny.
    osr_scores(run, cutoff, osr);
    // Nothing retained means no model: screen still asks (and logs) its questions, then
    // finds no model among no scores. Its arrays need a predictand, so only its dialogue runs.
    if (run.ny < 1) {
      if (run.nx >= 1) screen_dialogue(dlg, run.nx, 6);
      textio::stop_failed("No regression models passed");
    }
  }
  // Lag masks of all "0" can leave a set without variables: with no predictor (or no
  // predictand) no model can result.
  if (run.nx < 1 || run.ny < 1) textio::stop_failed("No regression models passed");
  run_screen(run, orth ? osr.full_ny : run.ny, m);
  if (orth) {
    // Needs screen's models and the eigenvectors that run.predictand_corr views, and sets run.ny
    // back to the full count that the verification below relies on.
    osr_back_transform(run, m.recon, m.screen_models, m.model_list, osr);
    // Every predictand now has a reconstruction, however few score models passed: 2 score models
    // for 10 predictands leave screen_models at 2 and n_models at 10.
    m.n_models = osr.full_ny;
  }

  m.period = verification_period(run);
  // The score pass and the final pass share these results, so there must be room for the larger of
  // the two.
  m.results.resize(std::max(m.n_models, m.screen_models));
  VerificationSetup setup{&run, m.period, 's'};
  // For method 2, m.recon still holds the score reconstructions, which pass 0 needs, so the
  // back-transformed ones are read from osr.back until the end.
  MatrixView<const float> recon = orth ? osr.back.cview() : m.recon.cview();

  if (m.period.total() < kMinVerificationYears) {
    textio::write(kCon, "(/1x,'Insufficient data for verification, only ',i2,' years')",
                  m.period.total());
    textio::write(6, "(/t10,'Insufficient data for verification, only ',i2,' years')",
                  m.period.total());
    verify_models(setup, m.n_models, run.ny, [&](int k, Matrix<float>& pair) {
      const int p = m.predictand(k);
      // No summary tables are printed in this branch, so the model numbers are filled in here.
      m.model_list_copy[k] = p;
      verify_calibration_only(setup, k, p,
                              series_of(run.actual_predictands, run.predictand_first_year, p,
                                        recon, run.first_year, k),
                              pair, m.results);
    });
  } else {
    list_period(m.period);
    textio::write(kCon, "(/1x,'Verification will be performed on ',i3,' calibrated models'/)",
                  m.screen_models);
    textio::write(6, "(/t10,'Verification will be performed on ',i3,' calibrated models'/)",
                  m.screen_models);
    if (is_yes(run.predictand_prewhiten))
      textio::write(6, "(/t24,'*** Reconstructions before autoregression added in ***'/)");
    m.length = ask_verification_length(dlg);
    // The lambdas below capture setup by reference, so the length must be in place before the
    // first pass.
    setup.length = m.length;
    if (orth) {
      // Pass 0: the score models against the scores.
      std::vector<std::int32_t> p0(m.model_list.begin(), m.model_list.begin() + m.screen_models);
      // The bound is osr.retained because run.ny is the full count again. Score numbers come from
      // the model list, as m.predictand(k) would give k + 1 for this method.
      verify_models(setup, m.screen_models, osr.retained, [&](int k, Matrix<float>& pair) {
        verify_model(setup, VerificationPass::Scores, k, p0[k],
                     series_of(run.predictands, run.predictand_first_year, p0[k], m.recon,
                               run.first_year, k),
                     pair, m.results);
      });
      // Printed before the next pass, which is handed the same m.results.
      print_summary_tables(VerificationPass::Scores, m.screen_models, p0, run.predictand_coords,
                           m.results, m.model_list_copy);
    }
    const VerificationPass pass =
        orth ? VerificationPass::Backtransformed : VerificationPass::PointByPoint;
    const std::vector<std::int32_t> p = m.predictands();
    // The actual values come from actual_predictands, since method 2 has overwritten the first
    // columns of run.predictands with scores.
    verify_models(setup, m.n_models, run.ny, [&](int k, Matrix<float>& pair) {
      verify_model(setup, pass, k, p[k],
                   series_of(run.actual_predictands, run.predictand_first_year, p[k], recon,
                             run.first_year, k),
                   pair, m.results);
    });
    print_summary_tables(pass, m.n_models, p, run.predictand_coords, m.results,
                         m.model_list_copy);
  }

  if (orth) {
    // Done last, as it overwrites the score reconstructions that pass 0 reads. osr ends with this
    // function, so the series must be copied out for the rest of the run.
    for (int j = 0; j < osr.full_ny; ++j)
      for (int t = 0; t < run.n_years; ++t) m.recon(t, j) = osr.back(t, j);
  }
}

}  // namespace tavik
