// Tests of screen's principal-component retention: the eigenvalue-1 rule switching to all
// components for the rest of the call, the cumulative percent tested again after a first
// component that already exceeds it, more passing predictors than calibration years, and the
// order of entry of the components by decreasing squared correlation, and the components
// without variance of collinear predictors, which no criterion keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen_fixture.h"

namespace {

using namespace screen_test;

// The retained counts that the console reports, predictand by predictand.
std::vector<int> retained_counts(const std::string& console) {
  const std::string label = "Predictand eigenvectors have been retained: ";
  std::vector<int> k;
  for (std::size_t p = console.find(label); p != std::string::npos;
       p = console.find(label, p + 1))
    k.push_back(std::atoi(console.c_str() + p + label.size()));
  return k;
}

// The listing line on one component left out without variance.
const std::string kZeroComponentsNote =
    "Components left out as zero within the precision of the data (predictors):   1";

// Rows of the listing's component table of the n-th predictand (0-based) with components.
int table_rows(const std::string& listing, int n) {
  std::size_t p = 0;
  for (int i = 0; i <= n; ++i) {
    p = listing.find("Principal Component Analysis Of Predictors", p + 1);
    if (p == std::string::npos) return -1;
  }
  const std::size_t end = listing.find("Regression Model Results", p);
  const std::size_t zero = listing.find("Number of retained eigenvectors is zero", p);
  const std::size_t stop = std::min(end, zero);
  int rows = 0;
  // Table rows start with nine blanks and a right-justified component number in i6.
  for (std::size_t q = listing.find('\n', p); q < stop; q = listing.find('\n', q + 1)) {
    const std::string line = listing.substr(q + 1, listing.find('\n', q + 1) - q - 1);
    if (line.size() > 15 && line.compare(0, 9, "         ") == 0 &&
        std::atoi(line.substr(9, 6).c_str()) == rows + 1)
      ++rows;
  }
  return rows;
}

// Criterion 1 meeting exactly two components switches to "all components", and the switch
// holds for every later predictand of the call, even with more predictors and eigenvalues
// below 1. The listing still names the criterion as typed.
TEST_F(ScreenTest, EigenvalueOneWithTwoComponentsKeepsAllForTheRestOfTheCall) {
  ScreenCase c = mixture_case(6, 2, 80, 60);
  // Predictand 1: predictors 1 and 2 pass; predictand 2: all six pass.
  for (int j = 0; j < 6; ++j) {
    c.combined(j, 6) = j < 2 ? 0.9f : 0.0f;
    c.combined(j, 7) = 0.9f;
  }
  const Outcome o = run(c, "0.05\n2\n1\n1\n0\nS\n\n\n");
  ASSERT_FALSE(o.stopped) << o.stop_text;
  EXPECT_EQ(retained_counts(o.console), (std::vector<int>{2, 6}));
  EXPECT_EQ(table_rows(o.listing, 1), 6);
  EXPECT_NE(o.listing.find("Eigenvalue-1"), std::string::npos);
  EXPECT_EQ(o.listing.find("All Eigenvectors"), std::string::npos);

  // Without a two-component predictand first, eigenvalue-1 keeps fewer than all six.
  ScreenCase d = mixture_case(6, 1, 80, 60);
  for (int j = 0; j < 6; ++j) d.combined(j, 6) = 0.9f;
  const Outcome e = run(d, "0.05\n2\n1\n1\n0\nS\n\n");
  ASSERT_FALSE(e.stopped) << e.stop_text;
  const std::vector<int> k = retained_counts(e.console);
  ASSERT_EQ(k.size(), 1u);
  EXPECT_GE(k[0], 1);
  EXPECT_LT(k[0], 6);
}

// Cumulative percent 0: the first component already exceeds it, which sets k to 0 and leaves
// the test open; the second component then sets k to 1.
TEST_F(ScreenTest, CumulativePercentMetByTheFirstComponentKeepsOne) {
  ScreenCase c = mixture_case(4, 1, 80, 60);
  for (int j = 0; j < 4; ++j) c.combined(j, 4) = 0.9f;
  const Outcome o = run(c, "0.05\n2\n2\n0\n1\n0\nS\n\n");
  ASSERT_FALSE(o.stopped) << o.stop_text;
  EXPECT_EQ(retained_counts(o.console), (std::vector<int>{1}));
  EXPECT_EQ(table_rows(o.listing, 0), 4);
}

// Three uncorrelated passing predictors: each component holds a third of the variance, and the
// 4-byte running sum of the percents ends at 100.00001. A cumulative percent never exceeds
// 100, so P = 100 keeps no component (the predictand gets no model); below 100 the rule
// fires at the last component as before.
TEST_F(ScreenTest, CumulativePercentOfOneHundredKeepsNoComponent) {
  struct Case {
    const char* percent;
    std::vector<int> retained;
  };
  const std::vector<Case> cases{{"100", {}}, {"99", {2}}, {"60", {1}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.percent);
    ScreenCase c = mixture_case(3, 1, 80, 60);
    for (int j = 0; j < 3; ++j) {
      for (int b = 0; b < 3; ++b) c.combined(j, b) = j == b ? 1.0f : 0.0f;
      c.combined(j, 3) = c.combined(3, j) = 0.9f;
    }
    const Outcome o = run(c, "0.05\n2\n2\n" + std::string(k.percent) + "\n1\n0\nS\n\n");
    ASSERT_FALSE(o.fatal);
    EXPECT_EQ(retained_counts(o.console), k.retained);
    // The last row of the table: a third of the variance, cumulative percent 100.
    EXPECT_NE(o.listing.find("        33.333       100.000"), std::string::npos);
    if (k.retained.empty()) {
      EXPECT_TRUE(o.stopped);
      EXPECT_EQ(o.stop_text, "No regression models passed");
      EXPECT_NE(o.listing.find("Number of retained eigenvectors is zero for predictand    1"),
                std::string::npos);
    } else {
      EXPECT_FALSE(o.stopped) << o.stop_text;
    }
  }
}

// More passing predictors than calibration years: only N components are listed, and the
// last of them has no variance (N centred years span N - 1 dimensions), so "all eigenvectors"
// keeps N - 1 and the listing says one was left out. The steps whose denominators N - s - 1 or
// N - s - 2 are zero (an exact fit) are still listed, with blanks for the statistics they
// leave undefined, and no criterion takes them: nothing shows NaN, an infinity or a
// cumulative R squared above 1.
TEST_F(ScreenTest, MorePredictorsThanCalibrationYearsListsOnlyNComponents) {
  ScreenCase c = mixture_case(8, 1, 40, 5);
  for (const char* criterion : {"1\n0", "3", "4"}) {
    SCOPED_TRACE(criterion);
    const Outcome o = run(c, "1.0\n2\n4\n" + std::string(criterion) + "\nS\n\n");
    ASSERT_FALSE(o.fatal);
    EXPECT_EQ(table_rows(o.listing, 0), 5);
    EXPECT_NE(o.listing.find(kZeroComponentsNote), std::string::npos);
    expect_finite_statistics(o);
    if (!o.stopped) {
      EXPECT_EQ(retained_counts(o.console), (std::vector<int>{4}));
    }
  }
  const Outcome o = run(c, "1.0\n2\n4\n1\n0\nS\n\n");
  ASSERT_FALSE(o.stopped) << o.stop_text;
  EXPECT_NE(o.listing.find("Best order model using t-statistic: "), std::string::npos);
  // Step 4 = N - 1 fits exactly: no adjusted R squared, adjusted RE or AIC; step 3 = N - 2
  // has no AIC.
  const std::size_t h = o.listing.find("Regression Model Results");
  ASSERT_NE(h, std::string::npos);
  const auto lines = lines_of(o.listing.substr(h));
  ASSERT_GE(lines.size(), 8u);
  ASSERT_EQ(lines[6].size(), 82u) << lines[6];
  EXPECT_NE(lines[6].substr(55, 8), std::string(8, ' ')) << lines[6];
  EXPECT_EQ(lines[6].substr(72), std::string(10, ' ')) << lines[6];
  ASSERT_EQ(lines[7].size(), 82u) << lines[7];
  EXPECT_EQ(lines[7].substr(55), std::string(27, ' ')) << lines[7];
}

// A predictor entered twice: its correlation matrix has a component with eigenvalue zero,
// which no retention criterion keeps (all eigenvectors, the first m).
// The listing says one was left out; the two copies share their weight (equal betas, of the
// size of the others) instead of carrying huge betas of opposite sign, and no statistic is
// NaN, infinite or above 1.
TEST_F(ScreenTest, DuplicatedPredictorLeavesItsZeroComponentOut) {
  NormalStream normal(12345u);
  ScreenCase c = unprepared_mixture_case(4, 1, 80, 60, normal);
  for (int t = 0; t < c.n_years; ++t) c.predictors(t, 3) = c.predictors(t, 0);
  c.prepare();
  for (const char* criterion : {"4", "0\n4"}) {
    SCOPED_TRACE(criterion);
    const Outcome o = run(c, "1.0\n2\n" + std::string(criterion) + "\n1\n0\nS\n\n");
    ASSERT_FALSE(o.stopped) << o.stop_text;
    EXPECT_EQ(table_rows(o.listing, 0), 4);
    EXPECT_NE(o.listing.find(kZeroComponentsNote), std::string::npos);
    EXPECT_EQ(retained_counts(o.console), (std::vector<int>{3}));
    expect_finite_statistics(o);
    EXPECT_NEAR(c.corr_beta(0, 1), c.corr_beta(3, 1), 1e-4f);
    for (int q = 0; q < 4; ++q) EXPECT_LT(std::fabs(c.corr_beta(q, 1)), 1.0f) << q;
  }
  // Without the copy no line is written.
  ScreenCase d = mixture_case(4, 1, 80, 60);
  const Outcome o = run(d, "1.0\n2\n4\n1\n0\nS\n\n");
  EXPECT_EQ(o.listing.find("Components left out"), std::string::npos);
  EXPECT_EQ(retained_counts(o.console), (std::vector<int>{4}));
}

// Two components, the second with the larger squared correlation: it enters at step 1, so
// the column "Eigen" reads 2 then 1.
TEST_F(ScreenTest, ComponentWithTheLargerSquaredCorrelationEntersFirst) {
  ScreenCase c = mixture_case(2, 1, 60, 60);
  // Predictors 1 and 2 strongly correlated: component 1 is their sum, component 2 their
  // difference; the predictand follows the difference.
  for (int t = 0; t < 60; ++t) {
    const float a = c.predictors(t, 0), b = 0.8f * a + 0.6f * c.predictors(t, 1);
    c.predictors(t, 1) = b;
    c.predictands(t, 0) = (a - b) + 0.3f * c.predictands(t, 0);
  }
  c.prepare();
  const Outcome o = run(c, "1.0\n2\n4\n1\n0\nS\n\n");
  ASSERT_FALSE(o.stopped) << o.stop_text;
  const std::size_t h = o.listing.find("Regression Model Results");
  ASSERT_NE(h, std::string::npos);
  const auto lines = lines_of(o.listing.substr(h));
  // Title, empty, heading, empty, then the steps.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[4].substr(9, 9), "  1     2") << lines[4];
  EXPECT_EQ(lines[5].substr(9, 9), "  2     1") << lines[5];
}

}  // namespace
