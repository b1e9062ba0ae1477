// screen: the dialogue, the screening of the predictors of every predictand, the principal
// components of those that passed, then the regression of pc_regression.cpp.
#include "tavik/kernel/screen.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "tavik/driver/dialogue.h"
#include "tavik/kernel/eigen.h"
#include "tavik/kernel/eigen_rank.h"
#include "tavik/kernel/kernel_threads.h"
#include "tavik/kernel/ordered_work.h"
#include "tavik/kernel/pc_regression.h"
#include "tavik/kernel/prob.h"
#include "tavik/kernel/screen_dialogue.h"
#include "tavik/kernel/screen_files.h"
#include "tavik/kernel/undefined_statistic.h"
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

template <class T>
bool empty(const MatrixView<T>& m) {
  return m.cols() == 0;
}
template <class T>
bool empty(std::span<T> v) {
  return v.empty();
}

// Whether the caller left the work arrays empty, for screen to size its own.
bool own_work_arrays(const ScreenArrays& a) {
  return empty(a.calibration) && empty(a.submatrix) && empty(a.eigenvalues) && empty(a.work) &&
         empty(a.scratch) && empty(a.cal_means) && empty(a.cal_sds) && empty(a.corr_work);
}

// Every array must hold what this call can write or read in it; the work arrays may instead
// all be empty.
void check_arrays(const ScreenArrays& a) {
  const long nx = a.nx, ny = a.ny, n_cal = a.n_cal;
  const long offset = static_cast<long>(a.cal_first_year) - a.first_year;
  const long offset_y = static_cast<long>(a.cal_first_year) - a.predictand_first_year;
  // The largest number of components of a predictand (one at least), and the calibration
  // columns they need beside the predictand (three at least, for the fit's diagnostics).
  const long k_max = std::max(1L, std::min(nx, n_cal));
  const long cal_cols = std::max(3L, k_max + 1);
  const bool work_ok =
      own_work_arrays(a) ||
      (holds(a.calibration, n_cal, cal_cols) && holds(a.submatrix, nx, nx) &&
       holds(a.eigenvalues, nx) && holds(a.scratch, nx) && holds(a.work, a.n_years, nx) &&
       holds(a.cal_means, cal_cols) && holds(a.cal_sds, cal_cols) &&
       holds(a.corr_work, cal_cols, cal_cols));
  const bool ok =
      nx >= 1 && ny >= 1 && n_cal >= 1 && a.n_years >= 1 &&
      holds(a.predictors, a.n_years, nx) && offset >= 0 && offset + n_cal <= a.n_years &&
      offset_y >= 0 && holds(a.predictands, offset_y + n_cal, ny) && work_ok &&
      holds(a.combined_corr, nx + ny, nx + ny) && holds(a.reconstruction, a.n_years, ny) &&
      holds(a.model_order, 1) && (own_work_arrays(a) || holds(a.model_order, k_max)) &&
      (empty(a.screened_lists) || holds(a.screened_lists, nx, ny)) && holds(a.model_list, ny) &&
      holds(a.model_list_copy, ny) && holds(a.coords, nx, 2) && holds(a.corr_beta, nx, 3) &&
      holds(a.var_labels, nx);
  if (!ok) throw std::length_error("screen: counts or periods exceed the arrays passed");
}

// Work arrays of one thread, sized to the predictand at hand (they only grow).
struct Workspace {
  Matrix<float> calibration, submatrix, work, corr_work, corr_beta;
  std::vector<float> eigenvalues, scratch, means, sds;
  std::vector<std::int32_t> order;
  std::vector<std::int32_t> list;  // the passing predictors, when the caller keeps no lists

  // Points the work arrays of `v` at this workspace, with room for n passing predictors.
  void fit(ScreenArrays& v, int n) {
    const int k_max = std::max(1, std::min(n, v.n_cal));
    const int cols = std::max(3, k_max + 1);
    grow(calibration, v.n_cal, cols);
    grow(submatrix, n, n);
    grow(work, v.n_years, k_max);
    grow(corr_work, cols, cols);
    grow(eigenvalues, n);
    grow(scratch, n);
    grow(means, cols);
    grow(sds, cols);
    grow(order, k_max);
    v.calibration = calibration;
    v.submatrix = submatrix;
    v.work = work;
    v.corr_work = corr_work;
    v.eigenvalues = eigenvalues;
    v.scratch = scratch;
    v.cal_means = means;
    v.cal_sds = sds;
    v.model_order = order;
  }
  // The correlation-beta table of the predictands this thread screens.
  void fit_corr_beta(ScreenArrays& v) {
    grow(corr_beta, v.nx, 3);
    v.corr_beta = corr_beta;
  }

 private:
  template <class T>
  static void grow(Matrix<T>& m, int rows, int cols) {
    if (m.rows() < rows || m.cols() < cols)
      m.resize(std::max(m.rows(), rows), std::max(m.cols(), cols));
  }
  template <class T>
  static void grow(std::vector<T>& v, int n) {
    if (static_cast<int>(v.size()) < n) v.resize(n);
  }
};

std::string_view label22(const textio::Text& label) { return label.view().substr(0, 22); }

// Screens the predictors of predictand i (1-based): the passing ones go to `list` and their
// correlations to column 0 of the correlation-beta table. Returns the pass count.
int screen_predictors(const ScreenArrays& a, const ScreenSettings& s, int i, bool detail,
                      std::int32_t* list) {
  const float n_cal = static_cast<float>(a.n_cal);
  const std::int32_t df = a.n_cal - 2;
  int n = 0;
  for (int j = 0; j < a.nx; ++j) {
    const float r = a.combined_corr(j, a.nx + i - 1);
    // A perfect correlation has no t; its probability is the limit 0.
    const bool t_defined = !exact_fit(r * r, 1);
    const float t = t_defined ? correlation_t(r, n_cal) : 0.0f;
    float p = t_defined ? prob(kStudentT, t, df, df) : 0.0f;
    if (s.tails == 1) p = p / 2.0f;
    // A probability that is not a number never passes.
    bool pass = p <= s.level;
    if (s.tails == 1 && s.sign == '+' && r <= 0.0f) pass = false;
    if (s.tails == 1 && s.sign == '-' && r >= 0.0f) pass = false;
    if (!pass) continue;
    list[n] = j + 1;
    a.corr_beta(n, 0) = r;
    ++n;
    const std::int32_t number = j + 1;
    const std::optional<float> t_listed = listed_statistic(t, t_defined);
    if (detail)
      textio::write(textio::kConsole,
                    "(t5,'Predictor ',i4,' pass:  r = ',f5.3,a,"
                    "2x,'t =',f6.2,1x,' pct =',f6.3,2x,a)",
                    number, r, "*", t_listed, p, label22(a.var_labels[j]));
    textio::write(a.list_unit,
                  "(t10,'Predictor ',i4,' pass:  r = ',f5.3,a,"
                  "2x,'t =',f6.2,1x,' pct =',f6.3,2x,a)",
                  number, r, "*", t_listed, p, label22(a.var_labels[j]));
  }
  return n;
}

// Principal components of the n >= 2 passing predictors of predictand i: decomposition,
// table, and the number retained by the criterion (which may switch from 1 to 4 for the
// rest of the call). Returns 0 when none is retained; `analysed` is the number of components
// listed (U).
int principal_components(const ScreenArrays& a, ScreenSettings& s, int i,
                         std::span<const std::int32_t> list, bool detail, int& analysed) {
  const int n = static_cast<int>(list.size());
  // The predictors themselves are read from the predictor matrix by the component scores, so
  // only their correlations are copied.
  const int threads = loop_threads(static_cast<double>(n) * n, kSimpleLoopThreadedFrom);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
  for (int q = 0; q < n; ++q) {
    const int jq = list[q] - 1;
    for (int b = 0; b < n; ++b) a.submatrix(b, q) = a.combined_corr(list[b] - 1, jq);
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
  analysed = u;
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
  // A component without variance over the calibration years is kept by no criterion.
  const int resolved = resolved_components(a.predictors, a.cal_first_year - a.first_year,
                                           a.n_cal, list, a.submatrix, a.eigenvalues, u);
  list_zero_components(a.list_unit, u - resolved, "predictors");
  k = std::min(k, resolved);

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

// What the screening and regression of one predictand leave for the models of the call.
struct PredictandOutcome {
  int passed = 0;        // pass count
  int analysed = -1;     // principal components listed (U); -1 without principal components
  int criterion = 0;     // the eigenvalue cutoff criterion it was screened under
  bool model = false;    // a model was made
  std::vector<float> corr_beta;  // its rows of the correlation-beta table (worker threads)
};

// Predictand i (1-based): screening, principal components and regression, with its console,
// listing and file output. The passing predictors go to column i-1 of the screened lists
// (when the caller keeps them) and a model's reconstruction to column i-1 of the
// reconstruction matrix. With own_work, `w` holds the work arrays instead of the caller's.
PredictandOutcome screen_predictand(const ScreenArrays& a, ScreenSettings& s, int i,
                                    bool detail, Workspace& w, bool own_work) {
  ScreenArrays v = a;
  if (own_work) w.fit_corr_beta(v);
  std::int32_t* passed = nullptr;
  if (empty(a.screened_lists)) {
    w.list.resize(static_cast<std::size_t>(a.nx));
    passed = w.list.data();
  } else {
    passed = &a.screened_lists(0, i - 1);
  }
  PredictandOutcome out;
  out.criterion = s.eigen_criterion;
  const std::int32_t number = i;
  textio::write(textio::kConsole, "(/1x,'Predictand ',i5)", number);
  textio::write(v.list_unit, "(//t10,'Predictand ',i5/)", number);
  const std::int32_t n = screen_predictors(v, s, i, detail, passed);
  out.passed = n;
  textio::write(textio::kConsole, "(/1x,i4,' Predictors passed for predictand ',i5)", n,
                number);
  textio::write(v.list_unit, "(/t10,i4,' Predictors passed for predictand ',i5)", n, number);
  if (n == 0) {
    textio::write(textio::kConsole,
                  "(/1x,'No predictor passed for predictand  ',i5,"
                  "'  --  no modeling is performed')",
                  number);
    textio::write(v.list_unit,
                  "(/t10,'No predictor passed for predictand  ',i5,"
                  "'  --  no modeling is performed')",
                  number);
    return out;
  }
  if (own_work) w.fit(v, n);
  const std::span<const std::int32_t> list(passed, static_cast<std::size_t>(n));
  int k = 1;
  if (n == 1) {
    textio::write(textio::kConsole,
                  "(/1x,'Only 1 predictor passed for predictand  ',i5,"
                  "'  --  no pca is performed')",
                  number);
    textio::write(v.list_unit,
                  "(/t10,'Only 1 predictor passed for predictand  ',i5,"
                  "'  --  no pca is performed')",
                  number);
    const float* x = v.predictors.col(list[0] - 1);
    std::copy_n(x, v.n_years, v.work.col(0));
    std::copy_n(x + (v.cal_first_year - v.first_year), v.n_cal, v.calibration.col(0));
  } else {
    k = principal_components(v, s, i, list, detail, out.analysed);
  }
  if (k > 0) {
    const ScreenedPredictand p{.number = i, .list = list, .k = k, .console_detail = detail};
    out.model = pc_regression(v, s, p, i - 1);
  }
  if (own_work) {
    const MatrixView<const float> cb = v.corr_beta;
    out.corr_beta.resize(3 * static_cast<std::size_t>(n));
    for (int c = 0; c < 3; ++c) std::copy_n(cb.col(c), n, out.corr_beta.data() + c * n);
  }
  return out;
}

// The models of the call so far, filled as the predictands are committed in order.
struct Models {
  const ScreenArrays& a;
  int count = 0;

  // Predictand i's pass count in the model list, its rows of the correlation-beta table, and
  // its model (its reconstruction moved from column i-1 to the model's column).
  void commit(int i, const PredictandOutcome& out) {
    a.model_list[i - 1] = out.passed;
    const int n = out.passed;
    if (!out.corr_beta.empty())
      for (int c = 0; c < 3; ++c) std::copy_n(out.corr_beta.data() + c * n, n, a.corr_beta.col(c));
    if (!out.model) return;
    if (count != i - 1)
      std::copy_n(a.reconstruction.col(i - 1), a.n_years, a.reconstruction.col(count));
    a.model_list[count] = i;
    a.model_list_copy[count] = i;
    ++count;
  }
};

// The eigenvalue-1 criterion becomes "all components" for the rest of the call at the first
// predictand with exactly two components (U = 2); a predictand with U = 2 retains both under
// either criterion, while U = 1 or U > 2 depends on which one holds. So a predictand screened
// ahead under the criterion then known is screened again when it proves wrong.
bool switches(const PredictandOutcome& out) { return out.criterion == 1 && out.analysed == 2; }
bool depends_on_criterion(const PredictandOutcome& out) {
  return out.analysed >= 1 && out.analysed != 2;
}

// One predictand after another on the calling thread, with the pauses after each model.
void screen_in_turn(const ScreenArrays& a, ScreenSettings& s, bool detail, Models& models) {
  Workspace w;
  const bool own_work = own_work_arrays(a);
  for (int i = 1; i <= a.ny; ++i) {
    const PredictandOutcome out = screen_predictand(a, s, i, detail, w, own_work);
    models.commit(i, out);
    if (out.model && detail && (a.replay_flag == 'N' || a.replay_flag == 'n'))
      pause_after_model();
  }
}

// The predictands side by side on `threads` threads (more than 10 predictands: no console
// detail and no pause), their output and models committed in predictand order.
void screen_side_by_side(const ScreenArrays& a, ScreenSettings& s, int threads, Models& models) {
  // The settings as the dialogue left them; the computation thread changes its own `s`.
  const ScreenSettings start = s;
  const int initial = s.eigen_criterion;
  // The first predictand known to switch eigenvalue-1 to all components.
  std::atomic<int> switch_at{std::numeric_limits<int>::max()};
  std::vector<Workspace> spaces(static_cast<std::size_t>(threads));
  std::vector<PredictandOutcome> outcomes(static_cast<std::size_t>(a.ny));
  auto compute = [&](int item, int thread) {
    const int i = item + 1;
    ScreenSettings own = start;
    own.eigen_criterion =
        initial == 1 && switch_at.load(std::memory_order_acquire) < i ? 4 : initial;
    outcomes[item] = screen_predictand(a, own, i, false, spaces[thread], true);
    if (switches(outcomes[item])) {
      int seen = switch_at.load(std::memory_order_relaxed);
      while (i < seen && !switch_at.compare_exchange_weak(seen, i, std::memory_order_release)) {
      }
    }
  };
  auto commit = [&](int item, textio::Capture& output) {
    const int i = item + 1;
    PredictandOutcome& out = outcomes[item];
    if (out.criterion != s.eigen_criterion && depends_on_criterion(out)) {
      output.reset();
      out = screen_predictand(a, s, i, false, spaces[0], true);
    } else {
      output.replay();
      if (switches(out)) s.eigen_criterion = 4;
    }
    models.commit(i, out);
    out = PredictandOutcome{};
  };
  ordered_work(a.ny, threads, compute, commit);
}

}  // namespace

void screen(const ScreenArrays& a) {
  check_arrays(a);
  const Dialogue dlg(a.replay_flag);
  ScreenSettings s = screen_dialogue(dlg, a.nx, a.list_unit);
  const bool detail = a.ny <= kConsoleDetailMax;
  Models models{a};
  const int threads = detail ? 1 : ordered_work_threads(a.ny);
  if (threads > 1)
    screen_side_by_side(a, s, threads, models);
  else
    screen_in_turn(a, s, detail, models);
  if (models.count == 0) textio::stop_failed("No regression models passed");
  a.model_order[0] = models.count;
}

}  // namespace tavik
