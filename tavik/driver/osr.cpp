// Orthogonal spatial regression: eigenvalue cutoff, predictand principal components, scores
// and the back-transform of the score reconstructions.
#include "tavik/driver/osr.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

#include "tavik/driver/tables.h"
#include "tavik/kernel/cross.h"
#include "tavik/kernel/cross_moments.h"
#include "tavik/kernel/eigen.h"
#include "tavik/kernel/eigen_rank.h"
#include "tavik/kernel/kernel_threads.h"
#include "tavik/kernel/screen.h"
#include "textio/io.h"

namespace tavik {

namespace {

constexpr int kCon = textio::kConsole;
// Multiply-adds from which the back-transform is shared among worker threads.
constexpr double kThreadedWork = 1 << 18;

void list_cutoff(const Dialogue& dlg, const EigenCutoff& c) {
  switch (c.criterion) {
    case 0:
      dlg.list("(t10,'Eigenvector selection criterion: First ',i3,' Eigenvectors')", c.m);
      break;
    case 1:
      dlg.list("(t10,'Eigenvector selection criterion: Eigenvalue-1')");
      break;
    case 2:
      dlg.list("(t10,'Eigenvector selection criterion: Cumulative Percent -- ',f4.0)", c.percent);
      break;
    case 3:
      dlg.list("(t10,'Eigenvector selection criterion: Joel Guiot PVP')");
      break;
    case 4:
      dlg.list("(t10,'Eigenvector selection criterion: All M Eigenvectors')");
      break;
    default:  // a replayed value outside the menu: no line
      break;
  }
}

}  // namespace

EigenCutoff ask_eigen_cutoff(const Dialogue& dlg, int ny) {
  EigenCutoff c;
  // A menu code: its first character counts, the rest of the line is dropped.
  const Question menu{
      .prompt = "(/1x,'Enter predictand eigenvalue cutoff criterion:'/t5,'First m eigenvectors  "
                "      (0)'/t5,'Eigenvalue-1                (1)'/t5,'Cumulative percent      "
                "    (2)'/t5,'Joel Guiot PVP              (3)'/t5,'All m eigenvectors          "
                "(4)',t45,'==> ',$)",
      .replay = "(t38,i1)",
      .buffer = 4,
      .offers = kStop,
      .cut = true};
  c.criterion = dlg.ask_int(menu, "(i1)", [](std::int32_t v) { return v >= 0 && v <= 4; }).value;
  dlg.log("(1x,'Eigenvalue cutoff option:',t38,i1)", c.criterion);
  if (c.criterion == 0) {
    const Question q{.prompt = "(/1x,'How many eigenvectors (I4)',t45,'==> ',$)",
                     .replay = "(t35,i4)",
                     .buffer = 4,
                     .offers = kStop};
    c.m = dlg.ask_int(q, "(i4)", [ny](std::int32_t v) { return v >= 1 && v <= ny; }).value;
    dlg.log("(1x,'First m eigenvectors selected:',t35,i4)", c.m);
  } else if (c.criterion == 2) {
    const Question q{.prompt = "(/1x,'Enter the cumulative percent (e.g. 80, 90)',t45,'==> ',$)",
                     .replay = "(t35,f4.0)",
                     .buffer = 4,
                     .offers = kStop};
    c.percent =
        dlg.ask_real(q, "(f4.0)", [](float v) { return v >= 0.0f && v <= 100.0f; }).value;
    dlg.log("(1x,'Cumulative percent:',t35,f4.0)", c.percent);
  }
  list_cutoff(dlg, c);
  return c;
}

int analyse_eigenvalues(std::span<float> eigenvalues, int M, EigenCutoff cutoff, int resolved) {
  textio::write(kCon,
                "(/t15,'Principal Component Analysis Of Predictands'//1x,'Component   Orig "
                "Lamda   Res Lamda   % Variance   Cumulative %   Cum Product')");
  textio::write(6,
                "(//t23,'Principal Component Analysis Of Predictands'//t10,'Component   Orig "
                "Lamda   Res Lamda   % Variance   Cumulative %   Cum Product'/)");
  if (M <= 0) return 0;
  const std::vector<float> orig(eigenvalues.begin(), eigenvalues.begin() + M);
  float sum = 0.0f;
  for (int k = 0; k < M; ++k) sum += orig[k];
  const float mean = sum / static_cast<float>(M);
  int retained = 0;
  float cum_percent = 0.0f, cum_product = 1.0f;
  if (cutoff.criterion == 1 && M == 2) cutoff.criterion = 4;
  for (int k = 1; k <= M; ++k) {
    const float r = orig[k - 1] / mean;
    eigenvalues[k - 1] = r;
    const float percent = r / static_cast<float>(M) * 100.0f;
    cum_percent += percent;
    cum_product *= r;
    textio::write(kCon, "(1x,i6,f14.3,f12.3,f14.3,f14.3,f15.3)", k, orig[k - 1], r, percent,
                  cum_percent, cum_product);
    textio::write(6, "(t10,i6,f14.3,f12.3,f14.3,f14.3,f15.3)", k, orig[k - 1], r, percent,
                  cum_percent, cum_product);
    if (retained != 0) continue;
    switch (cutoff.criterion) {
      case 0:
        retained = std::max(0, std::min(M, static_cast<int>(cutoff.m)));
        break;
      case 1:
        if (r < 1.0f) retained = k - 1;
        break;
      case 2:
        if (cumulative_percent_exceeds(cum_percent, k == M, cutoff.percent)) retained = k - 1;
        break;
      case 3:
        if (cum_product < 1.0f) retained = k - 1;
        break;
      case 4:
        retained = M;
        break;
      default:
        break;
    }
  }
  // A component without variance is kept by no criterion.
  resolved = std::clamp(resolved, 0, M);
  list_zero_components(6, M - resolved, "predictands");
  return std::min(retained, resolved);
}

void osr_scores(CalibratedRun& run, EigenCutoff cutoff, OsrState& osr) {
  // Decomposition: eigenvectors in the submatrix, eigenvalues in descending order. A failure
  // leaves a predictand count of 0, so nothing can be retained.
  int order = run.ny;
  osr.eigenvalues.assign(std::max(run.ny, 1), 0.0f);
  std::vector<float> work(std::max(run.ny, 1), 0.0f);
  // The predictand correlations where they stand: nothing reads the combined correlation
  // matrix again before it is rebuilt below.
  const MatrixView<float> v =
      run.predictand_corr.cols() > 0
          ? run.predictand_corr
          : MatrixView<float>(run.combined_corr.col(run.nx) + run.nx, run.combined_corr.ld(),
                              run.ny);
  (void)htdql(order, osr.eigenvalues, work, v);
  run.ny = order;
  const int ny = run.ny;
  const int M = std::min(run.n_cal, ny);
  std::vector<std::int32_t> columns(ny);
  std::iota(columns.begin(), columns.end(), 1);
  // The listing shows htdql's eigenvalues; the scores need only the vectors.
  std::vector<float> refined(osr.eigenvalues.begin(), osr.eigenvalues.end());
  const int resolved =
      resolved_components(run.predictands, run.cal_first - run.predictand_first_year, run.n_cal,
                          columns, v, refined, M);
  const int retained = analyse_eigenvalues(osr.eigenvalues, M, cutoff, resolved);
  gmas(v, ny, retained);
  textio::write(kCon, "(/1x,'Predictand eigenvectors have been retained: ',i3)", retained);
  osr.retained = retained;
  const bool save = is_yes(run.save_flag);
  if (save)
    write_loadings_table("tavikOSX_dep_eigenloadings.txt", {kPredictandLoadingsTitle, {}}, v, ny,
                         retained, run.predictand_coords);

  // Standardise every predictand year with the calibration statistics, every value (a
  // predictand constant over the calibration years, sd 0, is centred only).
  osr.mean.assign(run.cal_means.begin() + run.nx, run.cal_means.begin() + run.nx + ny);
  osr.sd.assign(run.cal_sds.begin() + run.nx, run.cal_sds.begin() + run.nx + ny);
  MatrixView<float> y = run.predictands;
  const int nyears = run.predictand_n_years;
  standardise_columns(y, nyears, ny, osr.mean, osr.sd);
  // Scores: the sums of one year are formed first, then stored over that year's predictands.
  std::vector<float> s(std::max(retained, 1));
  for (int i = 0; i < nyears; ++i) {
    for (int k = 0; k < retained; ++k) {
      float sum = 0.0f;
      for (int j = 0; j < ny; ++j) sum += v(j, k) * y(i, j);
      s[k] = sum;
    }
    for (int k = 0; k < retained; ++k) y(i, k) = s[k];
  }
  if (save)
    write_year_by_column_table("tavikOSX_dep_pcscores.txt", {kPredictandScoresTitle, {}},
                               YearField::BlankAndFour, y, run.predictand_first_year, nyears,
                               retained);
  osr.full_ny = ny;
  run.ny = retained;
  osr.vectors.resize(std::max(ny, 1), std::max(retained, 1));
  for (int k = 0; k < retained; ++k) std::copy_n(v.col(k), ny, osr.vectors.view().col(k));
  run.predictand_corr = osr.vectors.view();

  // The calibration matrix with the scores, and its correlations.
  MatrixView<float> cal = run.calibration;
  for (int r = 0; r < run.n_cal; ++r) {
    const int yr = run.cal_first + r;
    for (int j = 0; j < run.nx; ++j) cal(r, j) = run.predictors(yr - run.first_year, j);
    for (int k = 0; k < retained; ++k)
      cal(r, run.nx + k) = y(yr - run.predictand_first_year, k);
  }
  const int cols = run.nx + retained;
  std::vector<float> means(std::max(cols, 1)), sds(std::max(cols, 1));
  cross(cal, run.n_cal, cols, means, sds, run.combined_corr, 0, 0, 6);
}

void osr_back_transform(CalibratedRun& run, MatrixView<const float> recon, int n_models,
                        std::span<const std::int32_t> model_list, OsrState& osr) {
  const bool white = is_yes(run.predictand_prewhiten);
  write_reconstruction_column_table(
      white ? "tavikOSX_wht_dep_eigrecs.txt" : "tavikOSX_npw_dep_eigrecs.txt", std::nullopt,
      {white ? kWhiteEigenReconsTitle : kNonPrewhitenedEigenReconsTitle, {}},
      model_list.first(n_models), recon, run.first_year, run.n_years, n_models);
  const MatrixView<const float> v = run.predictand_corr;
  const int n_years = run.n_years;
  osr.back.resize_for_overwrite(n_years, osr.full_ny);  // every element is set below
  MatrixView<float> back = osr.back.view();
  // By predictand, shared among threads: every year's sum runs over the models in their order
  // in one thread, so the result does not depend on the number of threads.
  const int threads =
      loop_threads(static_cast<double>(osr.full_ny) * n_years * n_models, kThreadedWork);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
  for (int j = 0; j < osr.full_ny; ++j) {
    float* out = back.col(j);
    std::fill(out, out + n_years, 0.0f);
    for (int k = 0; k < n_models; ++k) {
      const float w = v(j, model_list[k] - 1);
      const float* rc = recon.col(k);
      for (int t = 0; t < n_years; ++t) out[t] += w * rc[t];
    }
    for (int t = 0; t < n_years; ++t) out[t] = osr.sd[j] * out[t] + osr.mean[j];
  }
  run.ny = osr.full_ny;
}

}  // namespace tavik
