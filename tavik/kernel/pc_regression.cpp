// Principal-component regression of one predictand: scores, stepwise table, chosen order,
// coefficients, calibration estimates, diagnostics and the reconstruction.
#include "tavik/kernel/pc_regression.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "tavik/kernel/component_scores.h"
#include "tavik/kernel/cross.h"
#include "tavik/kernel/cross_moments.h"
#include "tavik/kernel/kernel_threads.h"
#include "tavik/kernel/moments.h"
#include "tavik/kernel/prob.h"
#include "tavik/kernel/screen_files.h"
#include "tavik/kernel/undefined_statistic.h"
#include "textio/io.h"

namespace tavik {

namespace {

// Rows per block of the loops over predictor years that threads share.
constexpr int kRowBlock = 256;

std::string_view mark(bool on) { return on ? "*" : " "; }

// Component scores of every predictor year: score(t, l) = sum over q of
// predictor(t, list(q)) * V(q, l), summed in q order, into work columns 0..k-1.
void component_scores(const ScreenArrays& a, const ScreenedPredictand& p) {
  tavik::component_scores(a.predictors, p.list, a.submatrix, p.k, a.n_years, a.work);
}

// What the statistics of the model of order s need: the adjusted R squared (and adjusted RE)
// and the model's f-ratio and standard errors one residual degree of freedom (N - s - 1 >= 1),
// the AIC's small-sample term a second one (N - s - 2 >= 1). With about as many components as
// calibration years (more predictors than years: collinear over the calibration) the last
// steps fit exactly, and these statistics would divide by zero.
struct StepFit {
  bool fit = true;  // adjusted R squared and RE defined; the step may be the model's order
  bool aic = true;  // AIC defined
};
StepFit step_fit(int n_cal, int step) {
  StepFit f;
  f.fit = n_cal - step - 1 >= 1;
  f.aic = n_cal - step - 2 >= 1;
  return f;
}

// Step-table statistics and the four criteria's best orders.
struct Steps {
  int best[4] = {0, 0, 0, 0};  // criteria "1" to "4"
  float model_r2 = 0.0f;
};

Steps step_table(const ScreenArrays& a, const ScreenSettings& s, const ScreenedPredictand& p,
                 std::span<const float> corr, std::span<const std::int32_t> order) {
  const float n_cal = static_cast<float>(a.n_cal);
  const int df = a.n_cal - 2;
  if (p.console_detail)
    textio::write(textio::kConsole,
                  "(/T25,'Regression Model Results'//1X,'Step',2X,"
                  "'Eigen',2X,'Corr',2X,'t-stat',3X,'Prob',3X,"
                  "'RSQ',2X,'Cum RSQ',2X,'Adj RSQ',2X,'Adj RE',4X,'AIC'/)");
  textio::write(a.list_unit,
                "(1H1/T35,'Regression Model Results'//t10,'Step',2X,"
                "'Eigen',2X,'Corr',2X,'t-stat',3X,'Prob',3X,"
                "'RSQ',2X,'Cum RSQ',2X,'Adj RSQ',2X,'Adj RE',4X,'AIC'/)");
  Steps st;
  float cum_r2 = 0.0f;
  float max_adj = 0.0f;
  float min_aic = 0.0f;
  bool min_aic_exact = false;  // the smallest AIC so far is that of an exact fit
  for (int step = 1; step <= p.k; ++step) {
    a.scratch[step - 1] = corr[step - 1];
    const int l = order[step - 1];
    const float r = corr[l];
    const float r2 = r * r;
    cum_r2 = cum_r2 + r2;
    const float sf = static_cast<float>(step);
    // A statistic that is not defined passes no test, and a step without a residual degree
    // of freedom none at all: no criterion takes it as the model's order. An exact fit is the
    // best model the components can give: its statistics are tested at their limits, though
    // listed blank. The t of a component that alone fits the predictand exactly is infinite,
    // beyond any cutoff, and its probability 0; a model that fits it exactly has the adjusted
    // R squared 1 and an AIC (the log of a zero residual variance) below any finite one. A
    // later step that fits exactly only ties the first, which keeps the criterion.
    const StepFit fit = step_fit(a.n_cal, step);
    const bool t_defined = !exact_fit(r2, 1);
    const bool model_exact = exact_fit(cum_r2, step);
    const bool aic_defined = fit.aic && !model_exact;
    const float adj = 1.0f - (1.0f - cum_r2) * (n_cal - 1.0f) / (n_cal - sf - 1.0f);
    const float adj_re = adj - (1.0f - adj) * sf / (n_cal + 1.0f);
    bool passed[4];
    // "3": maximum adjusted R squared.
    const float adj_tested = model_exact ? 1.0f : adj;
    passed[2] = fit.fit && adj_tested > max_adj;
    if (passed[2]) {
      max_adj = adj_tested;
      st.best[2] = step;
    }
    // "1": t of the component entered.
    const float t = t_defined ? correlation_t(r, n_cal) : 0.0f;
    passed[0] = fit.fit && (!t_defined || std::fabs(t) > s.t_cutoff);
    if (passed[0]) st.best[0] = step;
    // "2": its two-tailed probability.
    const float pr = t_defined ? prob(kStudentT, t, df, df) : 0.0f;
    passed[1] = fit.fit && pr < s.p_cutoff;
    if (passed[1]) st.best[1] = step;
    // "4": minimum AIC.
    float aic = 0.0f;
    if (aic_defined)
      aic = n_cal * std::log(1.0f - cum_r2) + static_cast<float>(2 * (step + 1)) +
            static_cast<float>(2 * (step + 1) * (step + 2)) / (n_cal - sf - 2.0f);
    if (fit.aic && model_exact)
      passed[3] = !min_aic_exact;
    else
      passed[3] = aic_defined && !min_aic_exact && aic < min_aic;
    if (passed[3]) {
      if (model_exact)
        min_aic_exact = true;
      else
        min_aic = aic;
      st.best[3] = step;
    }
    if (s.criterion >= '1' && s.criterion <= '4' && passed[s.criterion - '1'])
      st.model_r2 = cum_r2;
    // The statistics that are not defined are listed blank; the cumulative R squared of an
    // exact fit shows as 1 (below an exact fit it is below 1 anyway).
    const std::int32_t eigen = l + 1;
    const float shown_r2 = std::min(cum_r2, 1.0f);
    const std::optional<float> t_listed = listed_statistic(t, t_defined);
    const std::optional<float> adj_listed = listed_statistic(adj, fit.fit);
    const std::optional<float> adj_re_listed = listed_statistic(adj_re, fit.fit);
    const std::optional<float> aic_listed = listed_statistic(aic, aic_defined);
    if (p.console_detail)
      textio::write(textio::kConsole, "(1x,i3,i6,f8.3,f8.3,a,f6.4,a,f5.3,f8.3,f8.3,a,f8.3,f9.2,a)",
                    step, eigen, r, t_listed, mark(passed[0]), pr, mark(passed[1]), r2, shown_r2,
                    adj_listed, mark(passed[2]), adj_re_listed, aic_listed, mark(passed[3]));
    textio::write(a.list_unit, "(t10,i3,i6,f8.3,f8.3,a,f6.4,a,f5.3,f8.3,f8.3,a,f8.3,f9.2,a)",
                  step, eigen, r, t_listed, mark(passed[0]), pr, mark(passed[1]), r2, shown_r2,
                  adj_listed, mark(passed[2]), adj_re_listed, aic_listed, mark(passed[3]));
  }
  return st;
}

// The order chosen by the criterion, with its console and listing lines; 0 for none.
int chosen_order(const ScreenArrays& a, const ScreenSettings& s, const Steps& st) {
  int best = 0;
  switch (s.criterion) {
    case '1':
      best = st.best[0];
      textio::write(textio::kConsole, "(/1x,'Best order model using t-statistic: ',i2)", best);
      textio::write(a.list_unit, "(/t10,'Best order model using t-statistic: ',i2)", best);
      break;
    case '2':
      best = st.best[1];
      textio::write(textio::kConsole, "(/1x,'Best order model using t-probability: ',i2)", best);
      textio::write(a.list_unit, "(/t10,'Best order model using t-probability: ',i2)", best);
      break;
    case '3':
      best = st.best[2];
      textio::write(textio::kConsole,
                    "(/1x,'Best order model using maximum adjusted RSQ: ',i2)", best);
      textio::write(a.list_unit, "(/t10,'Best order model using maximum adjusted RSQ ',i2)",
                    best);
      break;
    case '4':
      best = st.best[3];
      textio::write(textio::kConsole,
                    "(/1x,'Best order model using minimum AIC criterion: ',i2)", best);
      textio::write(a.list_unit, "(/t10,'Best order model using minimum AIC criterion: ',i2)",
                    best);
      break;
    default:
      break;
  }
  return best;
}

// Betas and standard errors of the screened predictors in the correlation-beta table; the
// coefficient table in the listing with two or more passing predictors.
// An exact fit leaves no residual variance: its standard errors are 0.
void coefficients(const ScreenArrays& a, const ScreenedPredictand& p, std::span<const float> corr,
                  std::span<const std::int32_t> order, int best, float r2, bool exact) {
  const float n_cal = static_cast<float>(a.n_cal);
  const float c =
      exact ? 0.0f : std::sqrt((1.0f - r2) / (n_cal - static_cast<float>(best) - 1.0f));
  const int n = static_cast<int>(p.list.size());
  if (n == 1) {
    // The predictor is its own component (loading 1, eigenvalue 1): beta r, error c.
    a.corr_beta(0, 1) = corr[0];
    a.corr_beta(0, 2) = c;
    return;
  }
  textio::write(a.list_unit,
                "(/t10,'Regression Coefficients In Terms Of Original Screened Predictors'/)");
  textio::write(a.list_unit, "(t10,'Number     Variable     Beta     Std Err   Predictor series used')");
  for (int q = 0; q < n; ++q) {
    float beta = 0.0f;
    float err = 0.0f;
    for (int step = 0; step < best; ++step) {
      const int l = order[step];
      const float root = std::sqrt(a.eigenvalues[l]);
      const float v = a.submatrix(q, l);
      beta = beta + v * corr[l] / root;
      err = err + v * v / root;
    }
    const float se = c * err;
    const int j = p.list[q] - 1;
    textio::write(a.list_unit, "(t10,i4,i12,f12.4,a,f10.4,4x,a)", q + 1, p.list[q], beta,
                  mark(std::fabs(beta) > 2.0f * se), se, a.var_labels[j].view().substr(0, 22));
    a.corr_beta(q, 1) = beta;
    a.corr_beta(q, 2) = se;
  }
}

// Calibration estimates into calibration columns 0..2 (actual, estimate, residual); returns
// the counts of positive and of zero-or-negative residuals.
void estimates(const ScreenArrays& a, const ScreenSettings& s, const ScreenedPredictand& p,
               std::span<const float> corr, std::span<const std::int32_t> order, int best,
               float my, float sy, int& positive, int& negative) {
  const bool long_output = s.output_length == 'L' || s.output_length == 'l';
  if (long_output)
    textio::write(a.list_unit,
                  "(//t19,'Regression Estimates'//"
                  "t10,'Year',4x,'Actual',4x,'Estimate',4x,'Residual'/)");
  positive = 0;
  negative = 0;
  for (int r = 0; r < a.n_cal; ++r) {
    float standardised = 0.0f;
    for (int step = 0; step < best; ++step) {
      const int l = order[step];
      standardised = standardised + a.calibration(r, l) * corr[l];
    }
    const float y = sy * a.calibration(r, p.k) + my;
    const float estimate = sy * standardised + my;
    const float residual = y - estimate;
    if (residual > 0.0f)
      ++positive;
    else
      ++negative;
    a.calibration(r, 0) = y;
    a.calibration(r, 1) = estimate;
    a.calibration(r, 2) = residual;
    if (long_output)
      textio::write(a.list_unit, "(t10,i4,f10.3,f11.3,f12.3)", a.cal_first_year + r, y,
                    estimate, residual);
  }
}

// Durbin-Watson, moments, runs test and correlations of the calibration fit (listing only).
// The Durbin-Watson statistic divides by the residual sum of squares: an exact fit has none.
void diagnostics(const ScreenArrays& a, int best, bool exact, int positive, int negative) {
  const int n = a.n_cal;
  const float* res = a.calibration.col(2);
  float num = 0.0f;
  for (int r = 1; r < n; ++r) {
    const float d = res[r] - res[r - 1];
    num = num + d * d;
  }
  float den = 0.0f;
  for (int r = 0; r < n; ++r) den = den + res[r] * res[r];
  const std::optional<float> dw = listed_statistic(num / den, !exact && den > 0.0f);
  std::int32_t runs = 1;
  for (int r = 1; r < n; ++r)
    if (res[r - 1] * res[r] < 0.0f) ++runs;

  textio::write(a.list_unit,
                "(/t20,'     Mean     Std Dev     Skew     Kurtosis     Serial r'/)");
  static constexpr std::string_view kRows[3] = {
      "(t10,'Actual',t20,f9.4,f12.4,f9.4,f12.4,f13.4)",
      "(t10,'Estimate',t20,f9.4,f12.4,f9.4,f12.4,f13.4)",
      "(t10,'Residual',t20,f9.4,f12.4,f9.4,f12.4,f13.4)"};
  for (int col = 0; col < 3; ++col) {
    std::span<float> x(a.calibration.col(col), static_cast<std::size_t>(n));
    float mean, adev, sd, var, skew, kurt;
    moment(x, n, mean, adev, sd, var, skew, kurt);
    float ac[2], pac[2], bounds[2];
    acf(x, n, 1, ac, pac, bounds);
    textio::write(a.list_unit, kRows[col], mean, sd, skew, kurt + 3.0f, ac[0]);
  }

  const float u = static_cast<float>(positive);
  const float w = static_cast<float>(negative);
  const float nn = u + w;
  const float expected = 2.0f * u * w / nn + 1.0f;
  const float variance = (2.0f * u * w - u - w) * 2.0f * u * w / (nn * nn * (nn - 1.0f));
  float z1 = 0.0f, p1 = 0.0f, z2 = 0.0f, p2 = 0.0f;
  if (variance > 0.0f) {
    const float root = std::sqrt(variance);
    z1 = (static_cast<float>(runs) - expected + 0.5f) / root;
    p1 = prob(kNormalZ, z1, 0, 0) / 2.0f;
    z2 = (static_cast<float>(runs) - expected - 0.5f) / root;
    p2 = prob(kNormalZ, z2, 0, 0) / 2.0f;
  }
  cross(a.calibration, a.n_cal, 3, a.cal_means, a.cal_sds, a.corr_work, 0, 0, a.list_unit);
  const std::int32_t pos = positive, neg = negative, n_cal = a.n_cal, order = best;
  textio::write(a.list_unit,
                "(/t10,'Durbin-Watson Stat =',f10.4,5x'degrees-of-freedom = ',i2,'  and',i4"
                "//t10,'Positive Residuals = ',i3,16x,'Negative Residuals = ',i3"
                "/t10,'Expected number of runs = ',f9.2,5x,'Actual number of runs = ',i3)",
                dw, order, n_cal, pos, neg, expected, runs);
  textio::write(a.list_unit,
                "(t10,'Too few runs z-score = ',f12.3,5x,'prob = ',f8.5/"
                "t10,'Too many runs z-score = ',f11.3,5x,'prob = ',f8.5)",
                z1, p1, z2, p2);
  textio::write(a.list_unit, "(/t10,'Actual vs. Estimates correlation =',f13.4)",
                a.corr_work(0, 1));
  textio::write(a.list_unit, "(t10,'Estimates vs. Residuals correlation =',f10.4)",
                a.corr_work(1, 2));
  textio::write(a.list_unit, "(t10,'Actual vs. Residuals correlation =',f13.4)",
                a.corr_work(0, 2));
}

// Reconstruction of model m over every predictor year: sy * sum of r * standardised score
// of the entered components, plus my.
void reconstruct(const ScreenArrays& a, std::span<const float> corr,
                 std::span<const std::int32_t> order, int best, float my, float sy, int m) {
  const int rows = a.n_years;
  float* out = a.reconstruction.col(m);
  const int threads = loop_threads(static_cast<double>(rows) * best, kSimpleLoopThreadedFrom);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
  for (int b = 0; b < rows; b += kRowBlock) {
    const int e = std::min(b + kRowBlock, rows);
    float acc[kRowBlock];
    for (int t = b; t < e; ++t) acc[t - b] = 0.0f;
    for (int step = 0; step < best; ++step) {
      const int l = order[step];
      const float r = corr[l];
      const float* w = a.work.col(l);
      for (int t = b; t < e; ++t) acc[t - b] = acc[t - b] + r * w[t];
    }
    for (int t = b; t < e; ++t) out[t] = sy * acc[t - b] + my;
  }
}

}  // namespace

float correlation_t(float r, float n) {
  float unexplained = 1.0f - r * r;
  if (unexplained < 0.0f) unexplained = 0.0f;
  return r / std::sqrt(unexplained / (n - 2.0f));
}

bool pc_regression(const ScreenArrays& a, const ScreenSettings& s, const ScreenedPredictand& p,
                   int recon_col) {
  const int k = p.k;
  const int n = static_cast<int>(p.list.size());
  const int offset = a.cal_first_year - a.first_year;
  const int offset_y = a.cal_first_year - a.predictand_first_year;
  const bool save = a.save_flag == 'Y' || a.save_flag == 'y';

  // 1. Component scores over every predictor year, and their calibration rows.
  if (n >= 2) {
    component_scores(a, p);
    if (save) write_pc_scores(p.number, k, a.work, a.n_years, a.first_year);
    for (int l = 0; l < k; ++l)
      std::copy_n(a.work.col(l) + offset, a.n_cal, a.calibration.col(l));
  }

  // 2. The predictand beside them; all k+1 columns standardised over the calibration. Every
  // value is standardised, as cross's transformation would but for values at or below -99:
  // here they are a predictand's values like any other (they enter its mean, standard
  // deviation and correlations), or component scores, and left as they are they would come
  // back as actual values and estimates scaled by the standard deviation.
  const float* y = a.predictands.col(p.number - 1) + offset_y;
  std::copy_n(y, a.n_cal, a.calibration.col(k));
  cross(a.calibration, a.n_cal, k + 1, a.cal_means, a.cal_sds, a.corr_work, 0, 0, a.list_unit);
  standardise_columns(a.calibration, a.n_cal, k + 1, a.cal_means, a.cal_sds);
  const float my = a.cal_means[k];
  const float sy = a.cal_sds[k];
  // The scores of every year standardised with the calibration moments; a component without
  // calibration variance is centred only, as cross does (its correlation is 0).
  standardise_columns(a.work, a.n_years, k, a.cal_means, a.cal_sds);

  // 3. Order of entry: decreasing squared correlation with the predictand.
  std::vector<float> corr(static_cast<std::size_t>(k));
  for (int l = 0; l < k; ++l) {
    corr[l] = a.corr_work(l, k);
    a.scratch[l] = corr[l] * corr[l];
  }
  std::span<std::int32_t> order = a.model_order.first(static_cast<std::size_t>(k));
  if (k == 1)
    order[0] = 0;
  else
    indexx(k, a.scratch, order);

  // 4-5. Step table and the chosen order.
  const Steps st = step_table(a, s, p, corr, order);
  const int best = chosen_order(a, s, st);
  if (best == 0) {
    textio::write(textio::kConsole, "(/1x,'No model was selected using this criterion'/)");
    textio::write(a.list_unit, "(/t10,'No model was selected using this criterion'/)");
    return false;
  }

  // 6. The model. One that fits the predictand exactly has no F ratio (its probability is the
  // limit 0), and its R squared, rounded a unit above 1, shows as 1.
  const float r2 = st.model_r2;
  const bool exact = exact_fit(r2, best);
  const float n_cal = static_cast<float>(a.n_cal);
  const float percent = 100.0f * std::min(r2, 1.0f);
  textio::write(textio::kConsole, "(1x,'Percent variance explained: ',f6.2,' %')", percent);
  textio::write(a.list_unit, "(t10,'Percent variance explained: ',f6.2,' %')", percent);
  const float bf = static_cast<float>(best);
  const std::int32_t df1 = best, df2 = a.n_cal - best - 1;
  // An exact fit has no F ratio; its probability is the limit 0.
  const std::optional<float> f =
      listed_statistic((r2 / bf) / ((1.0f - r2) / (n_cal - bf - 1.0f)), !exact);
  const float pf = exact ? 0.0f : prob(kFisherF, *f, df1, df2);
  textio::write(textio::kConsole,
                "(1x,'Full model f-ratio: ',f7.2,3x,'prob: ',f6.5,3x,i3,' and ',i4,' df')", f, pf,
                df1, df2);
  textio::write(a.list_unit,
                "(t10,'Full model f-ratio: ',f7.2,3x,'prob: ',f6.5,3x,i3,' and ',i4,' df')", f,
                pf, df1, df2);
  coefficients(a, p, corr, order, best, r2, exact);
  if (a.ny <= 30) write_corrs_betas(p.number, p.list, a.coords, a.corr_beta, a.var_labels);

  // 7-8. Calibration estimates and the diagnostics of the fit.
  int positive = 0, negative = 0;
  estimates(a, s, p, corr, order, best, my, sy, positive, negative);
  diagnostics(a, best, exact, positive, negative);

  // 9. Reconstruction over every predictor year.
  reconstruct(a, corr, order, best, my, sy, recon_col);
  return true;
}

}  // namespace tavik
