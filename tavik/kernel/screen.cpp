// screen: the dialogue, the screening of the predictors of every predictand, the principal
// components of those that passed, then the regression of pc_regression.cpp.
#include "tavik/kernel/screen.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "tavik/driver/dialogue.h"
#include "tavik/kernel/eigen.h"
#include "tavik/kernel/pc_regression.h"
#include "tavik/kernel/prob.h"
#include "tavik/kernel/screen_dialogue.h"
#include "tavik/kernel/screen_files.h"
#include "textio/io.h"

namespace tavik {

namespace {

// Console tables and pauses only with at most this many predictands.
constexpr int kConsoleDetailMax = 10;

template <class T>
bool holds(const MatrixView<T>& m, long rows, long cols) {
  return rows <= m.ld() && cols <= m.cols();
}
template <class T>
bool holds(std::span<T> v, long n) {
  return n <= static_cast<long>(v.size());
}

// Every array must hold what this call can write or read in it.
void check_arrays(const ScreenArrays& a) {
  const long nx = a.nx, ny = a.ny, n_cal = a.n_cal;
  const long offset = static_cast<long>(a.cal_first_year) - a.first_year;
  const long offset_y = static_cast<long>(a.cal_first_year) - a.predictand_first_year;
  // The largest number of components of a predictand (one at least), and the calibration
  // columns they need beside the predictand (three at least, for the fit's diagnostics).
  const long k_max = std::max(1L, std::min(nx, n_cal));
  const long cal_cols = std::max(3L, k_max + 1);
  const bool ok =
      nx >= 1 && ny >= 1 && n_cal >= 1 && a.n_years >= 1 &&
      holds(a.predictors, a.n_years, nx) && offset >= 0 && offset + n_cal <= a.n_years &&
      offset_y >= 0 && holds(a.predictands, offset_y + n_cal, ny) &&
      holds(a.calibration, n_cal, cal_cols) && holds(a.combined_corr, nx + ny, nx + ny) &&
      holds(a.submatrix, nx, nx) && holds(a.eigenvalues, nx) && holds(a.scratch, nx) &&
      holds(a.work, a.n_years, nx) && holds(a.reconstruction, a.n_years, ny) &&
      holds(a.model_order, k_max) && holds(a.screened_lists, nx, ny) &&
      holds(a.model_list, ny) && holds(a.model_list_copy, ny) && holds(a.cal_means, cal_cols) &&
      holds(a.cal_sds, cal_cols) && holds(a.corr_work, cal_cols, cal_cols) &&
      holds(a.coords, nx, 2) && holds(a.corr_beta, nx, 3) && holds(a.var_labels, nx);
  if (!ok) throw std::length_error("screen: counts or periods exceed the arrays passed");
}

std::string_view label22(const textio::Text& label) { return label.view().substr(0, 22); }

// Screens the predictors of predictand i (1-based): the passing ones go to column i-1 of the
// screened lists and their correlations to column 0 of the correlation-beta table. Returns
// the pass count.
int screen_predictors(const ScreenArrays& a, const ScreenSettings& s, int i, bool detail) {
  const float n_cal = static_cast<float>(a.n_cal);
  const std::int32_t df = a.n_cal - 2;
  int n = 0;
  for (int j = 0; j < a.nx; ++j) {
    const float r = a.combined_corr(j, a.nx + i - 1);
    const float t = correlation_t(r, n_cal);
    float p = prob(kStudentT, t, df, df);
    if (s.tails == 1) p = p / 2.0f;
    // A probability that is not a number never passes.
    bool pass = p <= s.level;
    if (s.tails == 1 && s.sign == '+' && r <= 0.0f) pass = false;
    if (s.tails == 1 && s.sign == '-' && r >= 0.0f) pass = false;
    if (!pass) continue;
    a.screened_lists(n, i - 1) = j + 1;
    a.corr_beta(n, 0) = r;
    ++n;
    const std::int32_t number = j + 1;
    if (detail)
      textio::write(textio::kConsole,
                    "(t5,'Predictor ',i4,' pass:  r = ',f5.3,a,"
                    "2x,'t =',f6.2,1x,' pct =',f6.3,2x,a)",
                    number, r, "*", t, p, label22(a.var_labels[j]));
    textio::write(a.list_unit,
                  "(t10,'Predictor ',i4,' pass:  r = ',f5.3,a,"
                  "2x,'t =',f6.2,1x,' pct =',f6.3,2x,a)",
                  number, r, "*", t, p, label22(a.var_labels[j]));
  }
  return n;
}

// Principal components of the n >= 2 passing predictors of predictand i: decomposition,
// table, and the number retained by the criterion (which may switch from 1 to 4 for the
// rest of the call). Returns 0 when none is retained.
int principal_components(const ScreenArrays& a, ScreenSettings& s, int i,
                         std::span<const std::int32_t> list, bool detail) {
  const int n = static_cast<int>(list.size());
  const bool threaded = static_cast<long>(n) * (n + a.n_years) > 50000;
#pragma omp parallel for schedule(static) if (threaded)
  for (int q = 0; q < n; ++q) {
    const int jq = list[q] - 1;
    for (int b = 0; b < n; ++b) a.submatrix(b, q) = a.combined_corr(list[b] - 1, jq);
    std::copy_n(a.predictors.col(jq), a.n_years, a.work.col(q));
  }
  if (a.save_flag == 'Y' || a.save_flag == 'y')
    write_screened_predictors(i, list, a.predictors, a.n_years, a.first_year);

  int order = n;
  // A failure (its line is in the listing) leaves order 0: no component is retained.
  if (!htdql(order, a.eigenvalues, a.scratch, a.submatrix)) order = 0;

  if (detail)
    textio::write(textio::kConsole,
                  "(/t16,'Principal Component Analysis Of Predictors'//"
                  "1x,'Component   Orig Lamda   Res Lamda   % Variance   Cumulative %   "
                  "Cum Product')");
  textio::write(a.list_unit,
                "(/t24,'Principal Component Analysis Of Predictors'//t10,"
                "'Component   Orig Lamda   Res Lamda   % Variance   Cumulative %   "
                "Cum Product'/)");

  const int u = std::min(order, a.n_cal);
  float sum = 0.0f;
  for (int j = 0; j < u; ++j) {
    a.scratch[j] = a.eigenvalues[j];
    sum = sum + a.eigenvalues[j];
  }
  const float mean = u > 0 ? sum / static_cast<float>(u) : 0.0f;
  if (s.eigen_criterion == 1 && u == 2) s.eigen_criterion = 4;

  int k = 0;
  float cum_percent = 0.0f;
  float cum_product = 1.0f;
  for (int j = 1; j <= u; ++j) {
    const float e = a.eigenvalues[j - 1] / mean;
    a.eigenvalues[j - 1] = e;
    const float v = e / static_cast<float>(u) * 100.0f;
    cum_product = cum_product * e;
    cum_percent = cum_percent + v;
    const std::int32_t jj = j;
    if (detail)
      textio::write(textio::kConsole, "(1x,i6,f14.3,f12.3,f14.3,f14.3,f15.3)", jj,
                    a.scratch[j - 1], e, v, cum_percent, cum_product);
    textio::write(a.list_unit, "(t10,i6,f14.3,f12.3,f14.3,f14.3,f15.3)", jj, a.scratch[j - 1],
                  e, v, cum_percent, cum_product);
    if (k == 0) {
      switch (s.eigen_criterion) {
        case 0:
          // A replayed count below 1 retains nothing.
          k = std::max(0, std::min(u, s.m));
          break;
        case 1:
          if (e < 1.0f) k = j - 1;
          break;
        case 2:
          if (cumulative_percent_exceeds(cum_percent, j == u, s.percent)) k = j - 1;
          break;
        case 3:
          if (cum_product < 1.0f) k = j - 1;
          break;
        case 4:
          k = u;
          break;
        default:
          break;
      }
    }
  }
  for (int j = 0; j < u; ++j) a.eigenvalues[j] = a.scratch[j];

  const std::int32_t kk = k;
  if (detail)
    textio::write(textio::kConsole, "(/1x,i3,' Predictor eigenvectors have been retained')", kk);
  if (k == 0) {
    const std::int32_t number = i;
    textio::write(a.list_unit,
                  "(/t10,'Number of retained eigenvectors is zero for predictand ',i4/)", number);
    return 0;
  }
  if (detail)
    textio::write(textio::kConsole, "(/1x,'Predictand eigenvectors have been retained: ',i3)",
                  kk);
  if (a.save_flag == 'Y' || a.save_flag == 'y')
    write_predictor_loadings(i, list, k, a.coords, a.submatrix);
  return k;
}

// The pause after a model in an interactive run with few predictands.
void pause_after_model() {
  textio::write(textio::kConsole, "(/1x,'<ret> to continue or / to stop',1x,$)");
  textio::Text answer(1);
  textio::read_answer(answer);
  if (answer[0] == '/') textio::stop(" ");
}

}  // namespace

void screen(const ScreenArrays& a) {
  check_arrays(a);
  const Dialogue dlg(a.replay_flag);
  ScreenSettings s = screen_dialogue(dlg, a.nx, a.list_unit);
  const bool detail = a.ny <= kConsoleDetailMax;
  const int offset = a.cal_first_year - a.first_year;
  int models = 0;
  for (int i = 1; i <= a.ny; ++i) {
    const std::int32_t number = i;
    textio::write(textio::kConsole, "(/1x,'Predictand ',i5)", number);
    textio::write(a.list_unit, "(//t10,'Predictand ',i5/)", number);
    const std::int32_t n = screen_predictors(a, s, i, detail);
    a.model_list[i - 1] = n;
    textio::write(textio::kConsole, "(/1x,i4,' Predictors passed for predictand ',i5)", n,
                  number);
    textio::write(a.list_unit, "(/t10,i4,' Predictors passed for predictand ',i5)", n, number);
    if (n == 0) {
      textio::write(textio::kConsole,
                    "(/1x,'No predictor passed for predictand  ',i5,"
                    "'  --  no modeling is performed')",
                    number);
      textio::write(a.list_unit,
                    "(/t10,'No predictor passed for predictand  ',i5,"
                    "'  --  no modeling is performed')",
                    number);
      continue;
    }
    const std::span<const std::int32_t> list(&a.screened_lists(0, i - 1),
                                              static_cast<std::size_t>(n));
    int k = 1;
    if (n == 1) {
      textio::write(textio::kConsole,
                    "(/1x,'Only 1 predictor passed for predictand  ',i5,"
                    "'  --  no pca is performed')",
                    number);
      textio::write(a.list_unit,
                    "(/t10,'Only 1 predictor passed for predictand  ',i5,"
                    "'  --  no pca is performed')",
                    number);
      const float* x = a.predictors.col(list[0] - 1);
      std::copy_n(x, a.n_years, a.work.col(0));
      std::copy_n(x + offset, a.n_cal, a.calibration.col(0));
    } else {
      k = principal_components(a, s, i, list, detail);
      if (k == 0) continue;
    }
    const ScreenedPredictand p{.number = i, .list = list, .k = k, .console_detail = detail};
    if (!pc_regression(a, s, p, models)) continue;
    if (detail && (a.replay_flag == 'N' || a.replay_flag == 'n')) pause_after_model();
  }
  if (models == 0) textio::stop_failed("No regression models passed");
  a.model_order[0] = models;
}

}  // namespace tavik
