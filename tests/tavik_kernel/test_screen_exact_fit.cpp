// Tests of screen on a predictand that its predictors fit exactly: the statistics that divide
// by the zero residual variance are listed blank, and the selection criteria take their limits,
// however rounding leaves r squared (a unit below 1, 1, or a unit above).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen_fixture.h"

namespace {

using namespace screen_test;

// The step lines of the listing's step table (title, empty, heading, empty, then the steps).
std::vector<std::string> step_lines(const std::string& listing) {
  const std::size_t h = listing.find("Regression Model Results");
  if (h == std::string::npos) return {};
  const auto lines = lines_of(listing.substr(h));
  std::vector<std::string> steps;
  for (std::size_t i = 4; i < lines.size() && lines[i].size() == 82; ++i)
    steps.push_back(lines[i]);
  return steps;
}

// The listing line that starts with `head` after column 9, or "" when there is none.
std::string listing_line(const std::string& listing, const std::string& head) {
  for (const std::string& l : lines_of(listing))
    if (l.compare(0, 9 + head.size(), "         " + head) == 0) return l;
  return "";
}

// Fault: a predictand equal to a predictor (a station's July temperature among its monthly
// climate predictors) printed t = Inf, an AIC of -Infinity or NaN, an F ratio of asterisks
// with probability NaN and NaN standard errors, and the minimum-AIC criterion took the
// infinite AIC; with those statistics blank, only the maximum adjusted R squared made a
// model. The data streams are chosen so that the correlation rounds one or two units below 1,
// to 1 and a unit above. Every criterion takes the exact fit at its limit (t beyond any
// cutoff, probability 0, adjusted R squared 1, AIC below any finite one) and makes the model,
// while the listing shows the undefined statistics blank.
TEST_F(ScreenTest, PredictandThatOnePredictorFitsExactlyListsNoUndefinedStatistic) {
  bool below = false, at_one = false, above = false;
  for (const std::uint32_t seed : {777u, 779u, 782u, 784u}) {
    SCOPED_TRACE(seed);
    NormalStream normal(seed);
    ScreenCase c = unprepared_mixture_case(3, 1, 80, 60, normal);
    for (int t = 0; t < c.n_cal; ++t)
      c.predictands(t, 0) = c.predictors(c.n_years - c.n_cal + t, 0);
    c.prepare();
    const float r = c.combined(0, 3);
    below = below || r < 1.0f;
    at_one = at_one || r == 1.0f;
    above = above || r > 1.0f;
    // Screening at 0.001 passes predictor 1 alone: its own r is the model's. The criteria
    // with their cutoffs, the largest t cutoff and the smallest probability level included.
    for (const char* criterion : {"1\n2", "1\n9999", "2\n0.05", "2\n0.001", "3", "4"}) {
      SCOPED_TRACE(criterion);
      const Outcome o = run(c, "0.001\n2\n4\n" + std::string(criterion) + "\nS\n\n");
      ASSERT_FALSE(o.fatal);
      ASSERT_FALSE(o.stopped) << o.stop_text;
      EXPECT_NE(o.listing.find("Only 1 predictor passed"), std::string::npos);
      expect_finite_statistics(o);
      const auto steps = step_lines(o.listing);
      ASSERT_EQ(steps.size(), 1u);
      // No t (its probability the limit 0) and no AIC are listed; all four criteria mark the
      // step.
      EXPECT_EQ(steps[0].substr(26, 15), "        *0.0000") << steps[0];
      EXPECT_EQ(steps[0][41], '*') << steps[0];
      EXPECT_EQ(steps[0].substr(55, 9), "   1.000*") << steps[0];
      EXPECT_EQ(steps[0].substr(72), std::string(9, ' ') + "*") << steps[0];
      EXPECT_NE(o.listing.find("Best order model using "), std::string::npos);
      EXPECT_EQ(o.listing.find("No model was selected"), std::string::npos);
      // The model of order 1 has no F ratio (probability 0), standard error 0 and no
      // Durbin-Watson statistic.
      EXPECT_EQ(listing_line(o.listing, "Full model f-ratio:"),
                "         Full model f-ratio:           prob: .00000     1 and   58 df");
      EXPECT_EQ(listing_line(o.listing, "Durbin-Watson Stat =").substr(0, 40),
                "         Durbin-Watson Stat =           ");
      EXPECT_FLOAT_EQ(c.corr_beta(0, 2), 0.0f);
      ASSERT_EQ(o.files.count("tavikOSX_ind_corrs_betas_1.txt"), 1u);
      EXPECT_NE(o.files.at("tavikOSX_ind_corrs_betas_1.txt").find("   1.000   1.000   0.000"),
                std::string::npos);
    }
  }
  EXPECT_TRUE(below && at_one && above);
}

// The same with every component retained: the predictand is a combination of the three
// predictors, fitted exactly at the last step. That step lists no AIC, but its AIC is below
// any finite one: the minimum AIC takes it, as a t-statistic cutoff of 0 does, and the model
// lists no F ratio.
TEST_F(ScreenTest, PredictandThatAllComponentsFitExactlyListsNoUndefinedStatistic) {
  NormalStream normal(4242u);
  ScreenCase c = unprepared_mixture_case(3, 1, 80, 60, normal);
  for (int t = 0; t < c.n_cal; ++t) {
    const int row = c.n_years - c.n_cal + t;
    c.predictands(t, 0) =
        c.predictors(row, 0) - 0.5f * c.predictors(row, 1) + 0.25f * c.predictors(row, 2);
  }
  c.prepare();
  for (const char* criterion : {"4", "1\n0"}) {
    SCOPED_TRACE(criterion);
    const Outcome o = run(c, "1.0\n2\n4\n" + std::string(criterion) + "\nS\n\n");
    ASSERT_FALSE(o.stopped) << o.stop_text;
    expect_finite_statistics(o);
    const auto steps = step_lines(o.listing);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[2].substr(72), std::string(9, ' ') + "*") << steps[2];
    const std::string best = criterion[0] == '4' ? "minimum AIC criterion: " : "t-statistic: ";
    const std::size_t b = o.listing.find("Best order model using " + best);
    ASSERT_NE(b, std::string::npos);
    const int order = std::atoi(o.listing.c_str() + b + 23 + best.size());
    EXPECT_EQ(order, 3);
    EXPECT_EQ(listing_line(o.listing, "Full model f-ratio:").substr(0, 37),
              "         Full model f-ratio:         ");
  }
}

// An exact fit before the last step: the predictand equals predictor 1, which is correlated
// with predictor 2 (0.6), so both of their components explain a part of it (about 0.8 and
// 0.2); predictor 3 is uncorrelated with both over the calibration years, so its component
// enters last and leaves the fit exact. The exact fit of step 2 has the adjusted R squared 1
// and an AIC below any finite one; step 3 only ties them (however rounding leaves its
// cumulative R squared), so every criterion takes order 2, and step 3 is marked by none.
TEST_F(ScreenTest, LaterStepOfAnExactFitDoesNotBeatTheFirst) {
  NormalStream normal(5150u);
  ScreenCase c = unprepared_mixture_case(3, 1, 80, 60, normal);
  const int off = c.n_years - c.n_cal;
  for (int t = 0; t < c.n_years; ++t)
    c.predictors(t, 1) = 0.6f * c.predictors(t, 0) + 0.8f * c.predictors(t, 1);
  // Predictor 3 less its projection on predictors 1 and 2 over the calibration years.
  std::vector<double> x[3];
  for (int j = 0; j < 3; ++j) {
    double mean = 0.0;
    for (int t = 0; t < c.n_cal; ++t) mean += c.predictors(off + t, j);
    mean /= c.n_cal;
    for (int t = 0; t < c.n_cal; ++t) x[j].push_back(c.predictors(off + t, j) - mean);
  }
  auto dot = [&](const std::vector<double>& u, const std::vector<double>& v) {
    double d = 0.0;
    for (int t = 0; t < c.n_cal; ++t) d += u[t] * v[t];
    return d;
  };
  const double b = dot(x[1], x[0]) / dot(x[0], x[0]);
  for (int t = 0; t < c.n_cal; ++t) x[1][t] -= b * x[0][t];  // x1 orthogonal to x0
  const double p0 = dot(x[2], x[0]) / dot(x[0], x[0]), p1 = dot(x[2], x[1]) / dot(x[1], x[1]);
  for (int t = 0; t < c.n_cal; ++t)
    c.predictors(off + t, 2) = static_cast<float>(x[2][t] - p0 * x[0][t] - p1 * x[1][t]);
  for (int t = 0; t < c.n_cal; ++t)
    c.predictands(t, 0) = c.predictors(off + t, 0);
  c.prepare();
  ASSERT_LT(std::fabs(c.combined(0, 2)), 1e-5f);
  ASSERT_LT(std::fabs(c.combined(1, 2)), 1e-5f);
  const struct {
    const char* answers;
    const char* best;
  } cases[] = {{"1\n2", "t-statistic: "},
               {"2\n0.05", "t-probability: "},
               {"3", "maximum adjusted RSQ "},
               {"4", "minimum AIC criterion: "}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.answers);
    const Outcome o = run(c, "1.0\n2\n4\n" + std::string(k.answers) + "\nS\n\n");
    ASSERT_FALSE(o.stopped) << o.stop_text;
    expect_finite_statistics(o);
    const auto steps = step_lines(o.listing);
    ASSERT_EQ(steps.size(), 3u);
    // Steps 2 and 3 list no AIC; step 2 alone is marked by the AIC and the adjusted R squared.
    EXPECT_EQ(steps[1].substr(72), std::string(9, ' ') + "*") << steps[1];
    EXPECT_EQ(steps[1][63], '*') << steps[1];
    EXPECT_EQ(steps[2].substr(72), std::string(10, ' ')) << steps[2];
    EXPECT_EQ(steps[2][63], ' ') << steps[2];
    const std::string head = std::string("Best order model using ") + k.best;
    const std::size_t at = o.listing.find(head);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(std::atoi(o.listing.c_str() + at + head.size()), 2);
    EXPECT_EQ(listing_line(o.listing, "Full model f-ratio:").substr(0, 37),
              "         Full model f-ratio:         ");
  }
}

}  // namespace
