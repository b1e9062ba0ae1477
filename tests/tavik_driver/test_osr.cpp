// Tests of orthogonal spatial regression: the eigenvalue cutoff question, the retention rules,
// the predictand scores with their files, and the back-transform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gen/osr_expected.h"
#include "harness.h"
#include "model_fixture.h"
#include "run_series_data.h"
#include "tavik/driver/models.h"
#include "tavik/driver/osr.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

using namespace model_test;

std::string prompt(std::string text) {
  text.resize(44, ' ');
  return text + "==> ";
}
const std::string kMenu =
    "\n Enter predictand eigenvalue cutoff criterion:\n    First m eigenvectors        (0)\n"
    "    Eigenvalue-1                (1)\n    Cumulative percent          (2)\n"
    "    Joel Guiot PVP              (3)\n" +
    prompt("    All m eigenvectors          (4)");

TEST_F(ModelTest, EigenCutoffQuestionAndItsReplay) {
  struct Case {
    std::string typed;
    int criterion, m;
    float percent;
    int menus, follow_ups;
    std::string log, listing;
  };
  const std::vector<Case> cases{
      {"9\nx\n0\n0\n5\n2\n", 0, 2, 0.0f, 3, 3,
       at(" Eigenvalue cutoff option:", 38, "0") + "\n" +
           at(" First m eigenvectors selected:", 35, "   2") + "\n",
       "         Eigenvector selection criterion: First   2 Eigenvectors\n"},
      {"2\n101\n-1\nx\n80\n", 2, 0, 80.0f, 1, 4,
       at(" Eigenvalue cutoff option:", 38, "2") + "\n" + at(" Cumulative percent:", 35, " 80.") +
           "\n",
       "         Eigenvector selection criterion: Cumulative Percent --  80.\n"},
      {"\n3\n", 0, 3, 0.0f, 1, 1,
       at(" Eigenvalue cutoff option:", 38, "0") + "\n" +
           at(" First m eigenvectors selected:", 35, "   3") + "\n",
       "         Eigenvector selection criterion: First   3 Eigenvectors\n"},
      {"1\n", 1, 0, 0.0f, 1, 0, at(" Eigenvalue cutoff option:", 38, "1") + "\n",
       "         Eigenvector selection criterion: Eigenvalue-1\n"},
      {"3\n", 3, 0, 0.0f, 1, 0, at(" Eigenvalue cutoff option:", 38, "3") + "\n",
       "         Eigenvector selection criterion: Joel Guiot PVP\n"},
      {"4\n", 4, 0, 0.0f, 1, 0, at(" Eigenvalue cutoff option:", 38, "4") + "\n",
       "         Eigenvector selection criterion: All M Eigenvectors\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    tavik::EigenCutoff got;
    const Outcome o = run(c.typed, [&] { got = tavik::ask_eigen_cutoff(tavik::Dialogue('N'), 3); });
    ASSERT_FALSE(o.fatal) << o.fatal_text;
    EXPECT_EQ(got.criterion, c.criterion);
    EXPECT_EQ(got.m, c.m);
    EXPECT_EQ(got.percent, c.percent);
    EXPECT_EQ(count_of(o.console, kMenu), c.menus);
    EXPECT_EQ(count_of(o.console, "==> "), c.menus + c.follow_ups);
    EXPECT_EQ(o.log, c.log);
    EXPECT_EQ(o.listing, c.listing);
    // The replay of that log: the same values and listing, nothing on the console.
    tavik::EigenCutoff again;
    const Outcome r =
        run("", [&] { again = tavik::ask_eigen_cutoff(tavik::Dialogue('Y'), 3); }, &o.log);
    ASSERT_FALSE(r.fatal) << r.fatal_text;
    EXPECT_EQ(again.criterion, got.criterion);
    EXPECT_EQ(again.m, got.m);
    EXPECT_EQ(again.percent, got.percent);
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(r.listing, o.listing);
  }
  // "/" ends the run at the menu and at the follow-up question; a replayed criterion outside
  // the menu writes no listing line.
  for (const char* typed : {"/\n", "0\n/\n", "2\n/\n"}) {
    const Outcome o = run(typed, [&] { tavik::ask_eigen_cutoff(tavik::Dialogue('N'), 3); });
    EXPECT_TRUE(o.stopped) << typed;
    EXPECT_EQ(o.stop_text, " ");
  }
  const std::string odd = at("", 38, "7") + "\n";
  const Outcome o = run("", [&] { tavik::ask_eigen_cutoff(tavik::Dialogue('Y'), 3); }, &odd);
  EXPECT_EQ(o.listing, "");
}

TEST_F(ModelTest, RetentionRules) {
  struct Case {
    std::vector<float> eigenvalues;
    tavik::EigenCutoff cutoff;
    int retained;
    int resolved = -1;  // components with variance; -1: all
  };
  const std::vector<Case> cases{
      // Cumulative percents 50, 75, 90, 100 with P = 80: fires at k = 3, keeps 2.
      {{5.0f, 2.5f, 1.5f, 1.0f}, {2, 0, 80.0f}, 2},
      // The first component alone exceeds P: found at k = 2, keeps 1.
      {{5.0f, 2.5f, 1.5f, 1.0f}, {2, 0, 40.0f}, 1},
      // P at the last cumulative percent: never fires.
      {{5.0f, 2.5f, 1.5f, 1.0f}, {2, 0, 100.0f}, 0},
      // Three equal eigenvalues: the 4-byte sum of the percents ends at 100.00001, which
      // still counts as 100; below 100 the rule fires at the last component.
      {{1.0f, 1.0f, 1.0f}, {2, 0, 100.0f}, 0},
      {{1.0f, 1.0f, 1.0f}, {2, 0, 99.0f}, 2},
      // Cumulative products 2.5, 1.5, 0.75: keeps 2 (PVP).
      {{2.5f, 0.6f, 0.5f, 0.4f}, {3, 0, 0.0f}, 2},
      // Eigenvalue-1: the second rescaled eigenvalue is below 1.
      {{2.5f, 0.6f, 0.5f, 0.4f}, {1, 0, 0.0f}, 1},
      // Eigenvalue-1 with M = 2 becomes all M.
      {{1.9f, 0.1f}, {1, 0, 0.0f}, 2},
      // M = 1: criteria 1 to 3 keep nothing, 4 keeps it.
      {{1.0f}, {1, 0, 0.0f}, 0},
      {{1.0f}, {3, 0, 0.0f}, 0},
      {{1.0f}, {4, 0, 0.0f}, 1},
      // First m with m larger than M keeps M; a replayed m of 0 or below keeps nothing.
      {{2.0f, 1.0f, 1.0f}, {0, 9, 0.0f}, 3},
      {{2.0f, 1.0f, 1.0f}, {0, 2, 0.0f}, 2},
      {{2.0f, 1.0f, 1.0f}, {0, 0, 0.0f}, 0},
      {{2.0f, 1.0f, 1.0f}, {0, -3, 0.0f}, 0},
      // A replayed criterion outside the menu keeps nothing.
      {{2.0f, 1.0f, 1.0f}, {7, 0, 0.0f}, 0},
      // A component without variance (collinear predictands; here the third) is kept by no
      // criterion.
      {{2.0f, 1.0f, 0.0f}, {4, 0, 0.0f}, 2, 2},
      {{2.0f, 1.0f, 1e-8f}, {0, 3, 0.0f}, 2, 2},
      {{2.0f, 1.0f, -1e-7f}, {0, 9, 0.0f}, 2, 2},
      {{2.0f, 1.0f, 0.0f}, {2, 0, 100.0f}, 0, 2},
  };
  for (const Case& c : cases) {
    std::vector<float> ev = c.eigenvalues;
    int got = -1;
    const int m = static_cast<int>(ev.size());
    run("", [&] {
      got = tavik::analyse_eigenvalues(ev, m, c.cutoff, c.resolved < 0 ? m : c.resolved);
    });
    EXPECT_EQ(got, c.retained) << c.cutoff.criterion << " " << c.eigenvalues[0];
  }
  // The listing rows: component, eigenvalue, rescaled, percent, cumulative percent and product;
  // the eigenvalue vector holds the rescaled values afterwards.
  std::vector<float> ev{3.0f, 1.0f};
  const Outcome o = run("", [&] { tavik::analyse_eigenvalues(ev, 2, {4, 0, 0.0f}, 2); });
  EXPECT_EQ(ev, (std::vector<float>{1.5f, 0.5f}));
  const auto l = lines_of(o.listing);
  ASSERT_EQ(l.size(), 8u);
  EXPECT_EQ(l[2], std::string(22, ' ') + "Principal Component Analysis Of Predictands");
  EXPECT_EQ(l[4], std::string(9, ' ') +
                      "Component   Orig Lamda   Res Lamda   % Variance   Cumulative %   Cum Product");
  EXPECT_EQ(l[6], std::string(9, ' ') +
                      "     1         3.000       1.500        75.000        75.000          1.500");
  EXPECT_EQ(l[7], std::string(9, ' ') +
                      "     2         1.000       0.500        25.000       100.000          0.750");
  EXPECT_NE(o.console.find("\n Component   Orig Lamda"), std::string::npos);
  // Only with such a component does the listing say how many were left out.
  std::vector<float> collinear{2.0f, 1.0f, 0.0f};
  const Outcome z = run("", [&] { tavik::analyse_eigenvalues(collinear, 3, {4, 0, 0.0f}, 2); });
  EXPECT_NE(z.listing.find("\n\n         Components left out as zero within the precision of "
                           "the data (predictands):   1\n"),
            std::string::npos)
      << z.listing;
  EXPECT_EQ(o.listing.find("left out"), std::string::npos);
}

// Fault: in a wide predictand network the bound order x 2^-24 x the largest eigenvalue left out
// components that htdql resolves (ten of 120 grid points sharing a signal over 125 years).
// The rank is decided on the predictands' calibration years: with one grid point entered
// twice, all 120 distinct components are kept and the copy's alone is left out.
TEST_F(ModelTest, WidePredictandNetworkKeepsEveryComponentWithVariance) {
  SyntheticRun s(2, 121, 1801, 125, 1801, 125);
  Noise noise(4243u);
  std::vector<float> signal(125);
  for (float& v : signal) v = noise.next();
  for (int j = 0; j < 120; ++j)
    for (int t = 0; t < 125; ++t)
      s.y(t, j) = std::round(1000.0f * (1.0f + signal[t] + 0.2f * noise.next())) / 1000.0f;
  for (int t = 0; t < 125; ++t) s.y(t, 120) = s.y(t, 17);
  tavik::OsrState osr;
  const Outcome o = run("", [&] { tavik::osr_scores(s.prepare(1801, 1925), {4, 0, 0.0f}, osr); });
  ASSERT_FALSE(o.stopped) << o.stop_text;
  EXPECT_EQ(osr.retained, 120);
  EXPECT_NE(o.listing.find("Components left out as zero within the precision of the data "
                           "(predictands):   1"),
            std::string::npos);
}

// Scores are the eigenvector sums of the standardised predictands; kept orthogonal over the
// calibration years; all of them back-transformed reproduce the predictands.
TEST_F(ModelTest, ScoresAndBackTransform) {
  SyntheticRun s(3, 3, 1900, 50, 1900, 50);
  tavik::OsrState osr;
  const tavik::Matrix<float> y0 = s.y;
  tavik::CalibratedRun* r = nullptr;
  Outcome o = run("", [&] {
    r = &s.prepare(1910, 1949);
    r->save_flag = 'y';
    tavik::osr_scores(*r, {4, 0, 0.0f}, osr);
  });
  ASSERT_FALSE(o.stopped) << o.stop_text;
  EXPECT_EQ(osr.retained, 3);
  EXPECT_EQ(osr.full_ny, 3);
  EXPECT_EQ(r->ny, 3);
  EXPECT_NE(o.console.find("\n Predictand eigenvectors have been retained:   3\n"),
            std::string::npos);
  // Orthonormal eigenvectors.
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      double d = 0;
      for (int j = 0; j < 3; ++j) d += double(s.ycorr(j, a)) * s.ycorr(j, b);
      EXPECT_NEAR(d, a == b ? 1.0 : 0.0, 1e-5);
    }
  for (int t = 0; t < 50; t += 7)
    for (int k = 0; k < 3; ++k) {
      double score = 0;
      for (int j = 0; j < 3; ++j)
        score += double(s.ycorr(j, k)) * (y0(t, j) - s.means[3 + j]) / s.sds[3 + j];
      EXPECT_NEAR(s.y(t, k), score, 1e-4);
    }
  // Scores uncorrelated over the calibration years (the rebuilt combined correlations).
  EXPECT_NEAR(s.corr(3, 4), 0.0f, 1e-4);
  EXPECT_NEAR(s.corr(3, 5), 0.0f, 1e-4);
  EXPECT_FLOAT_EQ(s.corr(4, 4), 1.0f);
  // The save files.
  const auto load = lines_of(o.files.at("tavikOSX_dep_eigenloadings.txt"));
  ASSERT_EQ(load.size(), 5u);
  EXPECT_EQ(load[0], " retained eigenvector loadings of predictands");
  EXPECT_EQ(load[1], " var    lon    lat       1       2       3");
  EXPECT_EQ(load[2].substr(0, 19), "   1 -100.25  40.50");
  const auto sc = lines_of(o.files.at("tavikOSX_dep_pcscores.txt"));
  ASSERT_EQ(sc.size(), 52u);
  EXPECT_EQ(sc[0], " retained principal component scores of predictands");
  EXPECT_EQ(sc[1], " year       1       2       3");
  EXPECT_EQ(sc[2].substr(0, 5), " 1900");

  // Back-transform of "reconstructions" equal to the scores: the predictands themselves.
  tavik::Matrix<float> recon(50, 3);
  for (int t = 0; t < 50; ++t)
    for (int k = 0; k < 3; ++k) recon(t, k) = s.y(t, k);
  const std::vector<std::int32_t> all{1, 2, 3};
  o = run("", [&] { tavik::osr_back_transform(*r, recon, 3, all, osr); });
  for (int t = 0; t < 50; ++t)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(osr.back(t, j), y0(t, j), 2e-4);
  const auto eig = lines_of(o.files.at("tavikOSX_npw_dep_eigrecs.txt"));
  ASSERT_EQ(eig.size(), 52u);
  EXPECT_EQ(eig[1], " year        1        2        3");
  // Eigenvector 2 without a model contributes nothing; the header names the eigenvectors.
  tavik::Matrix<float> two(50, 2);
  for (int t = 0; t < 50; ++t) two(t, 0) = s.y(t, 0), two(t, 1) = s.y(t, 2);
  const std::vector<std::int32_t> skip{1, 3};
  r->predictand_prewhiten = 'Y';
  o = run("", [&] { tavik::osr_back_transform(*r, two, 2, skip, osr); });
  for (int t = 0; t < 50; t += 5)
    for (int j = 0; j < 3; ++j) {
      const double sum = double(s.ycorr(j, 0)) * s.y(t, 0) + double(s.ycorr(j, 2)) * s.y(t, 2);
      EXPECT_NEAR(osr.back(t, j), s.sds[3 + j] * sum + s.means[3 + j], 2e-4);
    }
  const auto w = lines_of(o.files.at("tavikOSX_wht_dep_eigrecs.txt"));
  EXPECT_EQ(w[0], " The WHITE eigenvector reconstructions based on AR prewhitening:");
  EXPECT_EQ(w[1], " year        1        3");
}

// The back-transform of a field large enough to be shared among threads gives the same bits
// for any number of threads, and the sums of the serial definition.
TEST_F(ModelTest, BackTransformDoesNotDependOnTheThreadCount) {
  const int ny = 40, years = 200, models = 40;
  tavik::Matrix<float> v(ny, ny), recon(years, models);
  Noise n(3);
  for (int j = 0; j < ny; ++j)
    for (int k = 0; k < ny; ++k) v(j, k) = n.next();
  for (int t = 0; t < years; ++t)
    for (int k = 0; k < models; ++k) recon(t, k) = 3.0f * n.next();
  std::vector<std::int32_t> list(models);
  for (int k = 0; k < models; ++k) list[k] = ny - k;  // any eigenvector order
  tavik::CalibratedRun r;
  r.predictand_corr = v;
  r.first_year = 1001;
  r.n_years = years;
  std::vector<tavik::Matrix<float>> out;
  for (int threads : {1, 2, 8}) {
#ifdef _OPENMP
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
#endif
    tavik::OsrState osr;
    osr.full_ny = ny;
    osr.mean.assign(ny, 1.5f);
    osr.sd.assign(ny, 0.75f);
    run("", [&] { tavik::osr_back_transform(r, recon, models, list, osr); });
    out.push_back(osr.back);
#ifdef _OPENMP
    omp_set_num_threads(saved);
#endif
    (void)threads;
  }
  for (int j = 0; j < ny; ++j)
    for (int t = 0; t < years; ++t) {
      float sum = 0.0f;
      for (int k = 0; k < models; ++k) sum += v(j, list[k] - 1) * recon(t, k);
      const float want = 0.75f * sum + 1.5f;
      for (const auto& b : out) ASSERT_EQ(b(t, j), want) << j << " " << t;
    }
}

// Nothing retained: the run ends with "No regression models passed" before screen.
TEST_F(ModelTest, NoEigenvectorRetainedEndsTheRun) {
  SyntheticRun s(3, 3, 1900, 50, 1900, 50);
  tavik::ModelResults m;
  const Outcome o = run("2\n2\n100\n" + kScreenAnswers,
                        [&] { tavik::regress_and_verify(s.prepare(1910, 1949), m); });
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stop_text, "No regression models passed");
  EXPECT_NE(o.console.find("\n Predictand eigenvectors have been retained:   0\n"),
            std::string::npos);
}

// With no eigenvector retained the run still reaches screen, which asks its questions (and
// logs them) before it finds no model among no scores.
TEST_F(ModelTest, NoEigenvectorRetainedStillAsksTheScreeningQuestionsBeforeTheStop) {
  SyntheticRun s(3, 3, 1900, 50, 1900, 50);
  tavik::ModelResults m;
  const Outcome o = run("2\n2\n100\n" + kScreenAnswers,
                        [&] { tavik::regress_and_verify(s.prepare(1910, 1949), m); });
  ASSERT_FALSE(o.fatal) << o.fatal_text;
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stop_text, "No regression models passed");
  EXPECT_NE(o.console.find("Enter the significance level"), std::string::npos);
  EXPECT_NE(o.log.find(" Screening Alpha Level:"), std::string::npos);
  EXPECT_EQ(o.console.find("Predictand     1"), std::string::npos);
}

// Orthogonal spatial regression through verification: pass 0 on the scores, pass 1 on the
// back-transformed predictands; the models are then the predictands 1 to ny.
TEST_F(ModelTest, OrthogonalVerificationPasses) {
  SyntheticRun s(3, 3, 1900, 60, 1910, 50);
  tavik::ModelResults m;
  const Outcome o = run("2\n0\n2\n" + kScreenAnswers + "\n\nL\n\n\n\n\n\n", [&] {
    tavik::regress_and_verify(s.prepare(1920, 1949), m);
  });
  ASSERT_FALSE(o.stopped) << o.stop_text << o.console;
  ASSERT_FALSE(o.fatal) << o.fatal_text << o.console;
  EXPECT_EQ(m.screen_models, 2);
  EXPECT_EQ(m.n_models, 3);
  EXPECT_EQ(m.predictands(), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(count_of(o.listing, "The predictand eigenvector scores:"), 2);
  EXPECT_EQ(count_of(o.listing, "The backtransformed predictand reconstructions:"), 3);
  EXPECT_EQ(count_of(o.console, "<ret> to continue or / to stop"), 2 + 2 + 3);
  const std::size_t scores = o.listing.find("*** Predictand Eigenvector Scores ***");
  const std::size_t back = o.listing.find("*** Backtransformed Predictand Reconstructions ***");
  ASSERT_NE(scores, std::string::npos);
  ASSERT_NE(back, std::string::npos);
  EXPECT_LT(scores, back);
  EXPECT_EQ(count_of(o.listing, "Calibration Period Results On Undifferenced Data\n"), 2);
  EXPECT_EQ(m.model_list_copy[2], 3);
  // The reconstruction matrix holds the back-transformed predictands; the summary array the
  // last pass, with each predictand's coordinates.
  EXPECT_FLOAT_EQ(m.results.summary(2, 0), s.ycoords(2, 0));
  EXPECT_GT(m.results.summary(0, 2), 0.3f);
  EXPECT_TRUE(o.files.count("tavikOSX_npw_dep_eigrecs.txt"));
}

// ---- the whole chain against an independent computation (gen/gen_osr_expected.py) ----

namespace ex = osr_expected;

// A data file stored by series (see run_series_data.h) of the given values.
template <std::size_t S, std::size_t N>
std::string series_file(const char* title, const double (&series)[S][N]) {
  return run_series_data::data_file(title, S, 0, N, [&](int s, int i) { return series[s - 1][i]; });
}

// The fields of width `width` from column `from` (1-based) of the data lines of a file:
// the lines whose first `head` characters hold a number of at least `min_head`.
std::vector<std::vector<double>> fields(const std::string& text, std::size_t head, int min_head,
                                        std::size_t from, std::size_t width, int count) {
  std::vector<std::vector<double>> rows;
  for (const std::string& l : lines_of(text)) {
    const std::string h = l.substr(0, head);
    if (h.find_first_not_of(" -0123456789") != std::string::npos || std::atoi(h.c_str()) < min_head)
      continue;
    std::vector<double> v;
    for (int k = 0; k < count; ++k)
      v.push_back(std::atof(l.substr(from - 1 + width * k, width).c_str()));
    rows.push_back(v);
  }
  return rows;
}

// A whole orthogonal spatial regression run: the loadings (with their signs), the scores,
// the screening of each score, the regressions, the eigenvector reconstructions, the
// back-transform, the verification and the rescaled result files all agree with an
// independent 8-byte computation from the data files.
TEST(OrthogonalSpatialRegressionRun, WholeChainMatchesIndependentComputation) {
  harness::Sandbox box(harness::bin_path("tavik"), harness::CopyProgram::No);
  box.write_file("pred.txt", series_file("Predictor", ex::kPredictors));
  box.write_file("dep.txt", series_file("Predictand", ex::kPredictands));
  // Save flag y; no prewhitening or lags; calibration 1921-1950; method 2 with the
  // cumulative percent; screen: level 0.05, two tails, all predictor components, t-statistic
  // cutoff 0, short output; a pause after each of the two score models; short verification.
  const std::string script =
      "\nn\ny\nn\nOSR chain\n"
      "pred.txt\n4\n\n3\nY\n1901\n1950\n(10f6.2)\n\nn\nn\n"
      "dep.txt\n4\n\n4\nY\n1911\n1950\n(10f6.2)\n\nn\nn\n"
      "1921\n1950\n2\n2\n" +
      std::to_string(ex::kPercent) + "\n0.05\n2\n4\n1\n0\nS\n\n\nS\n";
  const harness::RunResult r = box.run(script);
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_code, 0) << r.transcript;
  ASSERT_EQ(lines_of(r.transcript).back(),
            "Finished with non-prewhitened tavikOSX reconstructions");
  const int kept = ex::kRetained;

  // Loadings: one line per predictand, "(i4,f8.2,f7.2,10000f8.3)".
  const auto load = fields(box.read_file("tavikOSX_dep_eigenloadings.txt"), 4, 1, 20, 8, kept);
  ASSERT_EQ(load.size(), static_cast<std::size_t>(ex::kNy));
  for (int j = 0; j < ex::kNy; ++j)
    for (int k = 0; k < kept; ++k)
      EXPECT_NEAR(load[j][k], ex::kLoadings[j][k], 0.0015)
          << "predictand " << j + 1 << " vector " << k + 1;
  // Scores of every predictand year, "(1x,i4,10000f8.3)".
  const auto sc = fields(box.read_file("tavikOSX_dep_pcscores.txt"), 5, 1000, 6, 8, kept);
  ASSERT_EQ(sc.size(), static_cast<std::size_t>(ex::kPredictandYears));
  for (int t = 0; t < ex::kPredictandYears; ++t)
    for (int k = 0; k < kept; ++k)
      EXPECT_NEAR(sc[t][k], ex::kScores[k][t], 0.0015) << "year " << ex::kPredictandFirst + t;

  // Screening of each score and the percent variance of each model.
  const std::string listing = box.read_file("tavikOSX_out.txt");
  for (int k = 0; k < kept; ++k) {
    char line[80];
    std::snprintf(line, sizeof line, "\n         %4d Predictors passed for predictand %5d\n",
                  ex::kPassCounts[k], k + 1);
    EXPECT_NE(listing.find(line), std::string::npos) << line;
  }
  std::size_t at_line = 0;
  for (int m = 0; m < ex::kModels; ++m) {
    const std::string label = "Percent variance explained: ";
    at_line = listing.find(label, at_line + 1);
    ASSERT_NE(at_line, std::string::npos);
    EXPECT_NEAR(std::atof(listing.substr(at_line + label.size(), 6).c_str()),
                ex::kPercentVariance[0][m], 0.011);
  }
  // The score reconstructions, headed by the eigenvector numbers of the models.
  const std::string eig = box.read_file("tavikOSX_npw_dep_eigrecs.txt");
  std::string head = " year";
  for (int m = 0; m < ex::kModels; ++m) head += "        " + std::to_string(ex::kModelList[m]);
  EXPECT_EQ(lines_of(eig)[1], head);
  const auto er = fields(eig, 5, 1000, 6, 9, ex::kModels);
  ASSERT_EQ(er.size(), static_cast<std::size_t>(ex::kPredictorYears));
  for (int t = 0; t < ex::kPredictorYears; ++t)
    for (int m = 0; m < ex::kModels; ++m)
      EXPECT_NEAR(er[t][m], ex::kScoreRecons[m][t], 0.0015) << "year " << ex::kPredictorFirst + t;

  // The back-transformed reconstructions, rescaled, and their verification.
  const auto rec = fields(box.read_file("tavikOSX_npw_recons_col.txt"), 5, 1000, 6, 9, ex::kNy);
  ASSERT_EQ(rec.size(), static_cast<std::size_t>(ex::kPredictorYears));
  for (int t = 0; t < ex::kPredictorYears; ++t)
    for (int j = 0; j < ex::kNy; ++j)
      EXPECT_NEAR(rec[t][j], ex::kRecons[j][t], 0.0015) << "year " << ex::kPredictorFirst + t;
  const auto sum = fields(box.read_file("tavikOSX_calver_npw_all.txt"), 5, 1, 21, 8, 8);
  ASSERT_EQ(sum.size(), static_cast<std::size_t>(ex::kNy));
  for (int j = 0; j < ex::kNy; ++j)
    for (int c = 0; c < 8; ++c)
      EXPECT_NEAR(sum[j][c], ex::kSummary[j][c], 0.0015)
          << "predictand " << j + 1 << " column " << c + 4;
}

}  // namespace
