// Tests of screen on a predictand that its predictors fit exactly: the statistics that divide
// by the zero residual variance are listed blank, and the selection criteria take their limits,
// however rounding leaves r squared (a unit below 1, 1, or a unit above).
#include <gtest/gtest.h>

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

}  // namespace
