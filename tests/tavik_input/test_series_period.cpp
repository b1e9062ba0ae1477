// Common period of a group of series and the packing of the series that cover a period.
#include <gtest/gtest.h>

#include <vector>

#include "tavik/input/series_period.h"

namespace tavik {
namespace {

TEST(CommonPeriod, LargestFirstYearAndSmallestLastYear) {
  const std::vector<YearSpan> spans{{1900, 2000}, {1950, 1990}, {1920, 1995}};
  const YearSpan c = common_period(spans);
  EXPECT_EQ(c.first, 1950);
  EXPECT_EQ(c.last, 1990);
  EXPECT_EQ(c.n_years(), 41);
  const YearSpan none = common_period({});
  EXPECT_EQ(none.first, -9999);
  EXPECT_EQ(none.last, 9999);
}

// Three series; the second does not cover the chosen period, so the third moves to column 1
// with its label and its coordinates; values are cut to the chosen period.
TEST(RetainSeries, KeptSeriesMoveLeftWithLabelsAndCoordinates) {
  const int ld = 10;
  Matrix<float> x(ld, 3, -1.0f);
  const std::vector<YearSpan> spans{{1900, 1909}, {1905, 1909}, {1902, 1908}};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < spans[j].n_years(); ++i)
      x(i, j) = 100.0f * (j + 1) + spans[j].first - 1900 + i;
  std::vector<textio::Text> labels{textio::Text(80, "one"), textio::Text(80, "two"),
                                   textio::Text(80, "three")};
  Matrix<float> coords(4, 2);
  for (int k = 0; k < 3; ++k) {
    coords(k, 0) = -100.0f - k;
    coords(k, 1) = 30.0f + k;
  }
  const std::vector<int> kept = retain_series(x.view(), spans, {1903, 1907}, labels, coords.view());
  ASSERT_EQ(kept, (std::vector<int>{0, 2}));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(x(i, 0), 100.0f + 3 + i) << i;  // series 1 from 1903
    EXPECT_EQ(x(i, 1), 300.0f + 3 + i) << i;  // series 3 from 1903 (its row 1)
  }
  EXPECT_EQ(labels[1], "three");
  EXPECT_EQ(coords(1, 0), -102.0f);
  EXPECT_EQ(coords(1, 1), 32.0f);
  EXPECT_EQ(coords(0, 0), -100.0f);
}

TEST(RetainSeries, NoSeriesCoversAPeriodOutsideAll) {
  Matrix<float> x(10, 2);
  const std::vector<YearSpan> spans{{1900, 1909}, {1901, 1909}};
  std::vector<textio::Text> labels(2, textio::Text(80));
  Matrix<float> coords(2, 2);
  EXPECT_TRUE(retain_series(x.view(), spans, {1890, 1905}, labels, coords.view()).empty());
}

}  // namespace
}  // namespace tavik
