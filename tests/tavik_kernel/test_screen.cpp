// Tests of screen: the regression against an independent least-squares fit, the screening
// rules, the paths without a model, console detail by predictand count, the per-predictand
// files, interactive and replayed runs, thread-count identity and the mended faults.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "gen/screen_expected.h"
#include "screen_fixture.h"
#include "tavik/kernel/pc_regression.h"
#include "tavik/kernel/screen_files.h"
#include "thread_count.h"

namespace {

using namespace screen_test;
namespace ex = screen_expected;

// The case of gen_screen_expected.py: 6 predictors over 1901-1940, 2 predictands over the
// calibration period 1911-1940.
// The predictands may be changed to scale * value + shift.
ScreenCase expected_case(float scale = 1.0f, float shift = 0.0f) {
  ScreenCase c(ex::kNx, ex::kNy, ex::kYears, ex::kFirstYear, ex::kCal, ex::kCalFirst, ex::kCal,
               ex::kCalFirst);
  for (int t = 0; t < ex::kYears; ++t)
    for (int j = 0; j < ex::kNx; ++j) c.predictors(t, j) = ex::kPredictors[t][j];
  for (int t = 0; t < ex::kCal; ++t)
    for (int i = 0; i < ex::kNy; ++i) c.predictands(t, i) = scale * ex::kPredictands[t][i] + shift;
  c.prepare();
  return c;
}

// The real number after the first occurrence of `label` in `text` (from position `from`).
double value_after(const std::string& text, const std::string& label, std::size_t from = 0) {
  const std::size_t p = text.find(label, from);
  if (p == std::string::npos) {
    ADD_FAILURE() << "missing: " << label;
    return std::nan("");
  }
  return std::strtod(text.c_str() + p + label.size(), nullptr);
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Level 0.05 two-tailed, all eigenvectors, t-statistic cutoff 0 (every step enters), short
// output: the model is the least-squares fit on every passing predictor.
const std::string kAllStepsAnswers = "0.05\n2\n4\n1\n0\nS\n";

TEST_F(ScreenTest, RegressionMatchesIndependentLeastSquares) {
  ScreenCase c = expected_case();
  const Outcome o = run(c, kAllStepsAnswers + "\n\n");
  ASSERT_FALSE(o.stopped) << o.stop_text;
  ASSERT_FALSE(o.fatal) << o.console;
  EXPECT_EQ(c.order[0], 2);
  EXPECT_EQ(c.model_list, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(c.model_list_copy, (std::vector<std::int32_t>{1, 2}));
  std::size_t listing_pos = 0;
  for (int i = 0; i < ex::kNy; ++i) {
    SCOPED_TRACE(i + 1);
    const ex::Model& m = ex::kModels[i];
    const int n = static_cast<int>(m.passed.size());
    for (int q = 0; q < n; ++q) EXPECT_EQ(c.lists(q, i), m.passed[q]);
    for (int t = 0; t < ex::kYears; ++t)
      EXPECT_NEAR(c.recon(t, i), m.recon[t], 2e-4 * std::max(1.0, std::fabs(m.recon[t])));
    const std::string head = "Predictand " + std::to_string(i + 1).insert(0, 4, ' ');
    listing_pos = o.listing.find(head, listing_pos);
    ASSERT_NE(listing_pos, std::string::npos);
    EXPECT_NEAR(value_after(o.listing, "Percent variance explained: ", listing_pos), 100 * m.r2,
                0.006);
    EXPECT_NEAR(value_after(o.listing, "Durbin-Watson Stat =", listing_pos), m.dw, 2e-4);
    EXPECT_NEAR(value_after(o.listing, "Actual vs. Estimates correlation =", listing_pos),
                std::sqrt(m.r2), 2e-4);
    // The correlations and betas table (ny <= 30): one line per passing predictor.
    const auto lines =
        lines_of(o.files.at("tavikOSX_ind_corrs_betas_" + std::to_string(i + 1) + ".txt"));
    ASSERT_EQ(lines.size(), 2u + n);
    EXPECT_EQ(lines[0], " correlation and regression betas for predictand:    " +
                            std::to_string(i + 1));
    for (int q = 0; q < n; ++q) {
      const std::string& l = lines[2 + q];
      EXPECT_EQ(std::atoi(l.substr(0, 5).c_str()), q + 1);
      EXPECT_EQ(std::atoi(l.substr(5, 6).c_str()), m.passed[q]);
      EXPECT_NEAR(std::atof(l.substr(28, 8).c_str()), m.r[q], 6e-4);
      EXPECT_NEAR(std::atof(l.substr(36, 8).c_str()), m.beta[q], 6e-4);
      EXPECT_NEAR(std::atof(l.substr(44, 8).c_str()), m.se[q], 6e-4);
      EXPECT_EQ(l.substr(52), "    site " + std::to_string(m.passed[q]) + " chronology with");
    }
  }
  // The last predictand's correlation-beta table rows stay in the array: one predictor, whose
  // beta is its correlation.
  EXPECT_NEAR(c.corr_beta(0, 0), ex::kModels[1].r[0], 1e-5);
  EXPECT_FLOAT_EQ(c.corr_beta(0, 1), c.corr_beta(0, 0));
  EXPECT_NEAR(c.corr_beta(0, 2), ex::kModels[1].se[0], 1e-5);
  // Three passing predictors: a coefficient table; one passing predictor: none.
  EXPECT_EQ(count_of(o.listing, "Regression Coefficients In Terms Of Original"), 1);
  EXPECT_NE(o.console.find("Only 1 predictor passed for predictand      2  --  no pca is "
                           "performed"),
            std::string::npos);
  // Two pauses (ny <= 10, interactive), nothing left of the typed input.
  EXPECT_EQ(count_of(o.console, "\n <ret> to continue or / to stop"), 2);
  // No save flag: only the correlations and betas tables.
  EXPECT_EQ(o.files.size(), 2u);
}

TEST_F(ScreenTest, ListingShowsTablesAndPassLinesInTheirFormats) {
  ScreenCase c = expected_case();
  const Outcome o = run(c, kAllStepsAnswers + "\n\n");
  ASSERT_FALSE(o.stopped);
  const auto l = lines_of(o.listing);
  auto find = [&](const std::string& s) {
    return std::find_if(l.begin(), l.end(),
                        [&](const std::string& x) { return x.find(s) != std::string::npos; });
  };
  // Pass lines from column 10: number, r (f5.3), the mark, t, probability, 22 label chars.
  auto pass = find("Predictor    3 pass:");
  ASSERT_NE(pass, l.end());
  EXPECT_EQ(pass->substr(0, 36), "         Predictor    3 pass:  r = -");
  EXPECT_EQ(pass->substr(40, 1), "*");
  EXPECT_EQ(pass->substr(pass->size() - 24), "  site 3 chronology with");
  // The step table heading starts a new page; components enter by decreasing r squared.
  auto heading = find("Regression Model Results");
  ASSERT_NE(heading, l.end());
  EXPECT_EQ(*(heading - 1), "1");
  EXPECT_EQ(*heading, at("", 35, "Regression Model Results"));
  EXPECT_EQ(*(heading + 2), "         Step  Eigen  Corr  t-stat   Prob   RSQ  Cum RSQ  Adj RSQ  "
                            "Adj RE    AIC");
  float previous = 2.0f;
  for (int s = 1; s <= 3; ++s) {
    const std::string& row = *(heading + 3 + s);
    EXPECT_EQ(std::atoi(row.substr(9, 3).c_str()), s) << row;
    const float r2 = std::atof(row.substr(42, 5).c_str());
    EXPECT_LE(r2, previous) << row;
    previous = r2;
  }
  auto pca = find("Principal Component Analysis Of Predictors");
  ASSERT_NE(pca, l.end());
  EXPECT_EQ(*(pca + 2), "         Component   Orig Lamda   Res Lamda   % Variance   Cumulative %"
                        "   Cum Product");
  // Three components: the cumulative percent of the last one is 100.
  EXPECT_NEAR(std::atof((pca + 6)->substr(60, 14).c_str()), 100.0, 0.002);
  EXPECT_NE(find("Best order model using t-statistic:  3"), l.end());
  EXPECT_NE(find("Best order model using t-statistic:  1"), l.end());
  EXPECT_NE(find("         Actual       "), l.end());
  EXPECT_NE(find("Too few runs z-score = "), l.end());
  EXPECT_NE(find("Expected number of runs = "), l.end());
}

TEST_F(ScreenTest, ReplayOfTheAnswerLogGivesTheSameRun) {
  ScreenCase c = expected_case();
  c.save = 'Y';
  const Outcome first = run(c, kAllStepsAnswers + "\n\n");
  ASSERT_FALSE(first.stopped);
  const tavik::Matrix<float> recon = c.recon;
  ScreenCase r = expected_case();
  r.save = 'Y';
  const Outcome replay = run(r, "", &first.log);
  ASSERT_FALSE(replay.stopped);
  ASSERT_FALSE(replay.fatal);
  EXPECT_FALSE(replay.log_left_over);
  EXPECT_EQ(std::memcmp(recon.cview().data(), r.recon.cview().data(),
                        sizeof(float) * ex::kYears * ex::kNy),
            0);
  EXPECT_EQ(first.listing, replay.listing);
  EXPECT_EQ(first.files, replay.files);
  // A replay neither prompts nor pauses; the one-line results still reach the console.
  EXPECT_EQ(replay.console.find("==>"), std::string::npos);
  EXPECT_EQ(replay.console.find("<ret> to continue"), std::string::npos);
  EXPECT_NE(replay.console.find("Percent variance explained:"), std::string::npos);
}

TEST_F(ScreenTest, SaveFlagWritesScreenedLoadingsAndScoreFiles) {
  ScreenCase c = expected_case();
  c.save = 'y';
  const Outcome o = run(c, kAllStepsAnswers + "\n\n");
  ASSERT_FALSE(o.stopped);
  // Predictand 1 (three predictors): all four files; predictand 2 (one): only its table.
  ASSERT_EQ(o.files.size(), 5u);
  const auto screened = lines_of(o.files.at("tavikOSX_ind_screened_dep_var_1.txt"));
  ASSERT_EQ(screened.size(), 2u + ex::kYears);
  EXPECT_EQ(screened[0], " screened predictors used in pcr for predictand:    1");
  EXPECT_EQ(screened[1], " year       1       2       3");
  EXPECT_EQ(screened[2].substr(0, 5), " 1901");
  EXPECT_EQ(screened[2].size(), 5u + 3 * 8);
  EXPECT_NEAR(std::atof(screened[2].substr(5, 8).c_str()), c.predictors(0, 0), 6e-4);
  EXPECT_NEAR(std::atof(screened[2].substr(21, 8).c_str()), c.predictors(0, 2), 6e-4);
  const auto loads = lines_of(o.files.at("tavikOSX_ind_eigenloads_dep_var_1.txt"));
  ASSERT_EQ(loads.size(), 5u);
  EXPECT_EQ(loads[0], " retained eigenvector loadings of predictors:    1");
  EXPECT_EQ(loads[1], " var    lon    lat       1       2       3");
  EXPECT_EQ(loads[2].substr(0, 19), "   1 -110.50  35.25");
  EXPECT_EQ(loads[4].substr(0, 19), "   3 -108.50  36.25");
  // Unit loadings: the squares of each column add to 1.
  for (int l = 0; l < 3; ++l) {
    double sum = 0;
    for (int q = 0; q < 3; ++q) sum += std::pow(std::atof(loads[2 + q].substr(19 + 8 * l, 8).c_str()), 2);
    EXPECT_NEAR(sum, 1.0, 3e-3);
  }
  const auto scores = lines_of(o.files.at("tavikOSX_ind_pcscores_dep_var_1.txt"));
  ASSERT_EQ(scores.size(), 2u + ex::kYears);
  EXPECT_EQ(scores[0], " predictor principal component scores for predictand:    1");
  EXPECT_EQ(scores[1], " year       1       2       3");
  EXPECT_EQ(scores.back().substr(0, 5), " 1940");
  // Unstandardised scores: component 1's calibration variance is its eigenvalue (> 1).
  double ss = 0, s = 0;
  for (int t = 10; t < 40; ++t) {
    const double v = std::atof(scores[2 + t].substr(5, 8).c_str());
    s += v;
    ss += v * v;
  }
  EXPECT_GT(ss / 30 - (s / 30) * (s / 30), 1.0);
}

TEST_F(ScreenTest, OneTailedSignKeepsOnlyCorrelationsOfThatSign) {
  ScreenCase c = expected_case();
  // Predictand 1 has predictors 1 and 2 positive, 3 negative; predictand 2 only positive
  // correlations pass, so with "-" it has no model.
  const Outcome o = run(c, "0.05\n1\n-\n4\n1\n0\nS\n\n");
  ASSERT_FALSE(o.stopped);
  EXPECT_EQ(c.order[0], 1);
  EXPECT_EQ(c.lists(0, 0), 3);
  EXPECT_EQ(c.model_list[0], 1);
  EXPECT_EQ(c.model_list[1], 0);  // predictand 2's pass count
  EXPECT_NE(o.console.find("No predictor passed for predictand      2  --  no modeling is "
                           "performed"),
            std::string::npos);
  EXPECT_NE(o.listing.find("         No predictor passed for predictand      2"),
            std::string::npos);
}

TEST_F(ScreenTest, NoModelAtAllStopsTheRun) {
  ScreenCase c = expected_case();
  // Weak correlations (t = 0.53 over 30 years): nothing passes at 0.05.
  for (int i = 0; i < ex::kNy; ++i)
    for (int j = 0; j < ex::kNx; ++j) c.combined(j, ex::kNx + i) = 0.1f;
  const Outcome o = run(c, kAllStepsAnswers);
  ASSERT_TRUE(o.stopped);
  EXPECT_EQ(o.stop_text, "No regression models passed");
  EXPECT_EQ(c.model_list, (std::vector<std::int32_t>{0, 0}));
  EXPECT_EQ(count_of(o.console, "\n No predictor passed for predictand"), 2);
  EXPECT_EQ(count_of(o.listing, "\n   0 Predictors passed for predictand"), 0);
  EXPECT_EQ(count_of(o.listing, "\n            0 Predictors passed for predictand"), 2);
}

// One weak predictor over 6 calibration years: every AIC and adjusted R squared says no.
TEST_F(ScreenTest, CriterionThatPicksNoOrderGivesNoModel) {
  for (const char* criterion : {"4", "3"}) {
    SCOPED_TRACE(criterion);
    ScreenCase c(1, 1, 6, 1901, 6, 1901, 6, 1901);
    const float x[] = {1, 2, 3, 4, 5, 6}, y[] = {1, -1, 2, 0, 3, -2};
    for (int t = 0; t < 6; ++t) {
      c.predictors(t, 0) = x[t];
      c.predictands(t, 0) = y[t];
    }
    c.prepare();
    const Outcome o = run(c, std::string("1.0\n2\n4\n") + criterion + "\nS\n");
    ASSERT_TRUE(o.stopped);
    EXPECT_EQ(o.stop_text, "No regression models passed");
    EXPECT_NE(o.console.find("\n No model was selected using this criterion\n"),
              std::string::npos);
    EXPECT_NE(o.listing.find("         No model was selected using this criterion"),
              std::string::npos);
    EXPECT_EQ(o.console.find("<ret> to continue"), std::string::npos);
  }
}

// A criterion answer other than 1 to 4 asks no cutoff and makes no model.
TEST_F(ScreenTest, UnknownRegressionCriterionMakesNoModel) {
  ScreenCase c = expected_case();
  const Outcome o = run(c, "0.05\n2\n4\nx\nL\n");
  ASSERT_TRUE(o.stopped);
  EXPECT_EQ(o.stop_text, "No regression models passed");
  EXPECT_EQ(o.console.find("Best order model"), std::string::npos);
  EXPECT_EQ(count_of(o.console, "No model was selected using this criterion"), 2);
}

TEST_F(ScreenTest, LongOutputListsTheCalibrationEstimates) {
  ScreenCase c = expected_case();
  const Outcome o = run(c, "0.05\n2\n4\n1\n0\nl\n\n\n");
  ASSERT_FALSE(o.stopped);
  EXPECT_EQ(count_of(o.listing, "Regression Estimates"), 2);
  EXPECT_NE(o.listing.find("\n         Year    Actual    Estimate    Residual\n\n         1911"),
            std::string::npos);
  // Actual + residual of the last line are those of the predictand in its own units.
  const std::size_t p = o.listing.rfind("         1940");
  ASSERT_NE(p, std::string::npos);
  EXPECT_NEAR(std::atof(o.listing.substr(p + 13, 10).c_str()), ex::kPredictands[29][1], 6e-4);
}

// Fault: a predictand value at or below -99 (a value like any other in data stored by series)
// was left unstandardised, so the calibration listing showed it multiplied by the standard
// deviation (an actual of -118.2 as -8960.534), and the moments and correlations of the fit
// took those values. Every actual value of the listing is the predictand's value, and the
// actual mean its calibration mean.
TEST_F(ScreenTest, PredictandValuesAtOrBelowMinus99AreListedAsRead) {
  ScreenCase c = expected_case(5.0f, -390.0f);
  int below = 0;
  for (int t = 0; t < c.n_cal; ++t) below += c.predictands(t, 0) <= -99.0f;
  ASSERT_GT(below, 3);
  const Outcome o = run(c, "0.05\n2\n4\n1\n0\nl\n\n\n");
  ASSERT_FALSE(o.stopped) << o.stop_text;
  const std::size_t h = o.listing.find("Regression Estimates");
  ASSERT_NE(h, std::string::npos);
  const std::vector<std::string> lines = lines_of(o.listing.substr(h));
  double mean = 0.0;
  for (int t = 0; t < c.n_cal; ++t) {
    const std::string& line = lines[4 + t];
    EXPECT_EQ(std::atoi(line.substr(9, 4).c_str()), c.cal_first + t) << line;
    EXPECT_NEAR(std::atof(line.substr(13, 10).c_str()), c.predictands(t, 0), 2e-3) << line;
    mean += c.predictands(t, 0);
  }
  mean /= c.n_cal;
  const std::size_t m = o.listing.find("\n         Actual    ", h);
  ASSERT_NE(m, std::string::npos);
  EXPECT_NEAR(std::atof(o.listing.substr(m + 20, 9).c_str()), mean, 2e-4 * std::fabs(mean));
}

TEST_F(ScreenTest, SlashAtThePauseStopsWithABlankText) {
  ScreenCase c = expected_case();
  const Outcome o = run(c, kAllStepsAnswers + "/\n");
  ASSERT_TRUE(o.stopped);
  EXPECT_EQ(o.stop_text, " ");
  EXPECT_EQ(o.console.find("Predictand     2"), std::string::npos);
}

TEST_F(ScreenTest, EndOfInputAtThePauseIsFatal) {
  ScreenCase c = expected_case();
  const Outcome o = run(c, kAllStepsAnswers);
  EXPECT_TRUE(o.fatal);
}

// More than 10 predictands: one-line results on the console, no tables, no pauses; more than
// 30: no correlations and betas tables. The listing has everything either way.
TEST_F(ScreenTest, ConsoleDetailAndTablesDependOnThePredictandCount) {
  struct Row {
    int ny;
    bool detail, tables;
  };
  for (const Row& row : {Row{10, true, true}, Row{11, false, true}, Row{31, false, false}}) {
    SCOPED_TRACE(row.ny);
    ScreenCase c = mixture_case(8, row.ny, 60, 40);
    std::string typed = kAllStepsAnswers;
    if (row.detail) typed += std::string(row.ny, '\n');
    const Outcome o = run(c, typed);
    ASSERT_FALSE(o.stopped) << o.stop_text;
    ASSERT_FALSE(o.fatal);
    EXPECT_EQ(c.order[0], row.ny);
    EXPECT_EQ(o.console.find(" pass:  r = ") != std::string::npos, row.detail);
    EXPECT_EQ(o.console.find("Regression Model Results") != std::string::npos, row.detail);
    EXPECT_EQ(o.console.find("Principal Component Analysis") != std::string::npos, row.detail);
    EXPECT_EQ(o.console.find("<ret> to continue") != std::string::npos, row.detail);
    EXPECT_EQ(count_of(o.console, "Percent variance explained:"), row.ny);
    EXPECT_EQ(count_of(o.console, "Full model f-ratio:"), row.ny);
    EXPECT_EQ(count_of(o.console, "Best order model using t-statistic:"), row.ny);
    EXPECT_EQ(count_of(o.listing, "Regression Model Results"), row.ny);
    EXPECT_GE(count_of(o.listing, " pass:  r = "), row.ny);
    EXPECT_EQ(o.files.count("tavikOSX_ind_corrs_betas_1.txt") == 1, row.tables);
  }
}

// Score loop, standardisation and reconstruction shared among threads: the same bits.
TEST_F(ScreenTest, ResultsDoNotDependOnTheThreadCount) {
  std::vector<float> first;
  Outcome reference;
  for (int threads : tavik_test::kThreadCounts) {
    SCOPED_TRACE(threads);
    tavik_test::ThreadCount tc(threads);
    ScreenCase c = mixture_case(40, 3, 2500, 120);
    c.save = 'Y';
    const Outcome o = run(c, "1.0\n2\n4\n4\nS\n\n\n\n");
    ASSERT_FALSE(o.stopped) << o.stop_text;
    const std::vector<float> recon(c.recon.cview().data(), c.recon.cview().data() + 2500 * 3);
    if (first.empty()) {
      first = recon;
      reference = o;
      continue;
    }
    EXPECT_EQ(std::memcmp(first.data(), recon.data(), first.size() * sizeof(float)), 0);
    EXPECT_EQ(o.listing, reference.listing);
    EXPECT_EQ(o.files, reference.files);
  }
}

// Fault: a correlation that is not a number (a broken input column) passed the test
// "p > level fails", since no comparison with NaN is true. It now never passes.
TEST_F(ScreenTest, NanCorrelationNeverPasses) {
  ScreenCase c = expected_case();
  c.combined(1, ex::kNx + 0) = std::numeric_limits<float>::quiet_NaN();
  const Outcome o = run(c, "1.0\n2\n4\n1\n0\nS\n\n\n");
  ASSERT_FALSE(o.stopped);
  EXPECT_EQ(c.lists(0, 0), 1);
  EXPECT_EQ(c.lists(1, 0), 3);  // predictor 2 skipped
  EXPECT_EQ(c.lists(4, 0), 6);
  for (int t = 0; t < ex::kYears; ++t) EXPECT_FALSE(std::isnan(c.recon(t, 0)));
}

// Fault: a correlation just above 1 by rounding made 1 - r^2 negative, t and p NaN, so a
// perfectly correlated predictor failed. It counts as a perfect correlation and passes.
TEST_F(ScreenTest, CorrelationRoundedAboveOnePasses) {
  EXPECT_TRUE(std::isinf(tavik::correlation_t(std::nextafter(1.0f, 2.0f), 30.0f)));
  EXPECT_LT(tavik::correlation_t(std::nextafter(-1.0f, -2.0f), 30.0f), 0.0f);
  ScreenCase c = expected_case();
  c.combined(5, ex::kNx + 1) = std::nextafter(1.0f, 2.0f);
  const Outcome o = run(c, "0.05\n2\n4\n1\n0\nS\n\n\n");
  ASSERT_FALSE(o.stopped);
  EXPECT_EQ(c.model_list[1], 2);
  EXPECT_EQ(c.lists(1, 1), 6);
}

// Fault: a replayed eigenvector count below 0 set a negative number of retained components
// that the regression then used. Below 1 it retains none, like a count of 0.
TEST_F(ScreenTest, ReplayedNegativeEigenvectorCountRetainsNone) {
  ScreenCase c = expected_case();
  const std::string log =
      at(" Screening Alpha Level:", 34, "0.050") + "\n" + at(" 1 or 2 tailed test:", 38, "2") +
      "\n" + at(" Eigenvalue cutoff option:", 38, "0") + "\n" +
      at(" First m eigenvectors selected:", 34, "   -3") + "\n" +
      at(" Regression: t-statistic", 38, "1") + "\n" + at(" t-statistic cutoff:", 34, "  0.0") +
      "\n" + at(" Regression output length:", 38, "S") + "\n";
  const Outcome o = run(c, "", &log);
  // Predictand 2 (one predictor, no components) still gets its model.
  ASSERT_FALSE(o.stopped) << o.stop_text;
  EXPECT_EQ(c.order[0], 1);
  EXPECT_EQ(c.model_list[0], 2);
  EXPECT_NE(o.listing.find("Number of retained eigenvectors is zero for predictand    1"),
            std::string::npos);
}

// Fault: the arrays lent by the caller were never checked against the counts.
TEST_F(ScreenTest, ArraysTooSmallForTheCountsAreRefused) {
  ScreenCase c = expected_case();
  c.recon.resize(ex::kYears, 1);  // room for one model, two predictands
  textio::Text buf(1);
  std::istringstream in("");
  std::ostringstream out;
  textio::set_console(in, out, false);
  EXPECT_THROW(tavik::screen(c.arrays('N')), std::length_error);
  ScreenCase d = expected_case();
  d.cal_first = 1895;  // calibration years before the predictor period
  EXPECT_THROW(tavik::screen(d.arrays('N')), std::length_error);
  EXPECT_TRUE(out.str().empty());  // refused before any question
  textio::set_console(std::cin, std::cout, false);  // before `in` and `out` go
}

// File names: the stem, the predictand number without leading blanks, ".txt"; predictand
// 1000 gives the longest name, 40 characters.
TEST_F(ScreenTest, PerPredictandFileNamesCarryTheNumberWithoutBlanks) {
  ScreenCase c = expected_case();
  const std::vector<std::int32_t> list{1, 3};
  for (int number : {7, 123, 1000}) {
    SCOPED_TRACE(number);
    tavik::write_screened_predictors(number, list, c.predictors.cview(), 2, 1901);
    tavik::write_predictor_loadings(number, list, 1, c.coords.cview(), c.submatrix.cview());
    tavik::write_pc_scores(number, 1, c.work.cview(), 2, 1901);
    tavik::write_corrs_betas(number, list, c.coords.cview(), c.corr_beta.cview(), c.labels);
    const std::string n = std::to_string(number);
    for (const char* stem : {"tavikOSX_ind_screened_dep_var_", "tavikOSX_ind_eigenloads_dep_var_",
                             "tavikOSX_ind_pcscores_dep_var_", "tavikOSX_ind_corrs_betas_"}) {
      const std::string name = stem + n + ".txt";
      EXPECT_LE(name.size(), 40u);
      EXPECT_TRUE(fs::exists(name)) << name;
    }
  }
  EXPECT_TRUE(fs::exists("tavikOSX_ind_eigenloads_dep_var_1000.txt"));
  EXPECT_EQ(std::string("tavikOSX_ind_eigenloads_dep_var_1000.txt").size(), 40u);
}

// The step table against component statistics from an independent eigen-solver: the
// components enter by decreasing r squared, with the cumulative and adjusted R squared, the
// adjusted RE and the AIC of each step.
TEST_F(ScreenTest, StepTableMatchesIndependentComponentStatistics) {
  ScreenCase c = expected_case();
  const Outcome o = run(c, kAllStepsAnswers + "\n\n");
  ASSERT_FALSE(o.stopped) << o.stop_text;
  std::size_t pos = 0;
  for (int i = 0; i < ex::kNy; ++i) {
    SCOPED_TRACE(i + 1);
    pos = o.listing.find("Regression Model Results", pos + 1);
    ASSERT_NE(pos, std::string::npos);
    const auto lines = lines_of(o.listing.substr(pos));
    const auto& steps = ex::kSteps[i];
    ASSERT_GE(lines.size(), 4 + steps.size());
    for (std::size_t s = 0; s < steps.size(); ++s) {
      const std::string& l = lines[4 + s];
      SCOPED_TRACE(l);
      ASSERT_GE(l.size(), 81u);
      EXPECT_EQ(std::atoi(l.substr(9, 3).c_str()), static_cast<int>(s + 1));
      EXPECT_NEAR(std::fabs(std::atof(l.substr(18, 8).c_str())), steps[s][0], 6e-4);
      EXPECT_NEAR(std::atof(l.substr(42, 5).c_str()), steps[s][1], 6e-4);
      EXPECT_NEAR(std::atof(l.substr(47, 8).c_str()), steps[s][2], 6e-4);
      EXPECT_NEAR(std::atof(l.substr(55, 8).c_str()), steps[s][3], 6e-4);
      EXPECT_NEAR(std::atof(l.substr(64, 8).c_str()), steps[s][4], 6e-4);
      EXPECT_NEAR(std::atof(l.substr(72, 9).c_str()), steps[s][5], 6e-3);
    }
  }
}

// Fault: a component without variance over the calibration years was divided by its zero
// standard deviation, so a model that entered it (correlation 0) reconstructed NaN and
// infinities outside the calibration years. It is centred only, as cross centres it.
TEST_F(ScreenTest, ComponentConstantOverTheCalibrationKeepsTheReconstructionFinite) {
  ScreenCase c = mixture_case(1, 1, 40, 30);
  for (int t = 0; t < 40; ++t) c.predictors(t, 0) = t < 10 ? static_cast<float>(t) : 0.5f;
  // Level 1.0 passes the predictor; a t-statistic cutoff of -1 enters its component. The
  // constant estimates make moment pause once before the pause after the model.
  const Outcome o = run(c, "1.0\n2\n4\n1\n-1\nS\n\n\n");
  ASSERT_FALSE(o.stopped) << o.stop_text;
  ASSERT_FALSE(o.fatal) << o.console << o.listing;
  EXPECT_EQ(c.order[0], 1);
  double mean = 0;
  for (int t = 0; t < 30; ++t) mean += c.predictands(t, 0);
  mean /= 30;
  for (int t = 0; t < 40; ++t) EXPECT_NEAR(c.recon(t, 0), mean, 1e-4) << t;
}

}  // namespace
