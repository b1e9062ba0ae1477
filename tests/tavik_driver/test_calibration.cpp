// The calibration's computations: southern-hemisphere shift, common period, the calibration
// matrix rows of both sets, predictors standardised with the calibration statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tavik/driver/calibration.h"
#include "tavik/driver/read_sets.h"
#include "tavik/kernel/cross_moments.h"

namespace tavik {
namespace {

VariableSet make_set(int first_year, int n_years, int n_vars, int max_years, float base) {
  VariableSet s;
  s.record.first_year = first_year;
  s.record.n_years = n_years;
  s.record.n_vars = n_vars;
  s.last_year = first_year + n_years - 1;
  s.x.resize(max_years, n_vars);
  for (int j = 0; j < n_vars; ++j)
    for (int i = 0; i < n_years; ++i)
      s.x(i, j) = base + 100.0f * static_cast<float>(j) + static_cast<float>(i);
  return s;
}

TEST(SouthernHemisphereShift, PredictorYearsMoveByTheSetAnswered) {
  struct Case {
    const char* answer;
    int set;
    int first, last;
  } cases[] = {
      {"Y", 1, 1901, 2000}, {"y", 2, 1899, 1998}, {"n", 0, 1900, 1999}, {"n", 1, 1900, 1999}};
  for (const Case& c : cases) {
    VariableSet p = make_set(1900, 100, 1, 2500, 0.0f);
    VariableSet q = make_set(1950, 61, 1, 200, 0.0f);
    RunStart run;
    run.sh_answer = c.answer;
    run.sh_set = c.set;
    shift_southern_hemisphere(p, run);
    EXPECT_EQ(p.record.first_year, c.first) << c.answer << c.set;
    EXPECT_EQ(p.last_year, c.last) << c.answer << c.set;
    EXPECT_EQ(p.x(0, 0), 0.0f);  // the rows do not move
    const YearPeriod common = common_period(p, q);
    EXPECT_EQ(common.first, 1950);
    EXPECT_EQ(common.last, std::min(c.last, 2010));
  }
}

TEST(CommonPeriod, SetsThatDoNotOverlapGiveNoYears) {
  const YearPeriod common =
      common_period(make_set(1900, 50, 1, 2500, 0), make_set(1960, 20, 1, 200, 0));
  EXPECT_EQ(common.first, 1960);
  EXPECT_EQ(common.last, 1949);
  EXPECT_LE(common.n_years(), 0);
}

TEST(CalibrationMatrix, RowsAreTheCalibrationYearsOfEachSet) {
  const VariableSet p = make_set(1900, 100, 2, 2500, 0.0f);  // value: 100 j + (year - 1900)
  const VariableSet q = make_set(1950, 40, 3, 200, 1000.0f);
  Calibration cal;
  cal.period = {1960, 1969};
  cal.n_cal = 10;
  fill_calibration_matrix(cal, p, q);
  ASSERT_EQ(cal.n_cols, 5);
  ASSERT_EQ(cal.matrix.rows(), 10);
  for (int r = 0; r < 10; ++r) {
    EXPECT_EQ(cal.matrix(r, 0), static_cast<float>(60 + r));
    EXPECT_EQ(cal.matrix(r, 1), static_cast<float>(160 + r));
    EXPECT_EQ(cal.matrix(r, 2), static_cast<float>(1010 + r));
    EXPECT_EQ(cal.matrix(r, 4), static_cast<float>(1210 + r));
  }
}

TEST(StandardiseWithCalibration, EveryYearUsesTheCalibrationMeanAndSd) {
  VariableSet p = make_set(1900, 8, 2, 2500, 0.0f);
  p.x(3, 1) = -99.0f;  // no value is exempt
  const std::vector<float> means{2.0f, 50.0f}, sds{4.0f, 0.5f};
  standardise_columns(p.x.view(), 8, 2, means, sds);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p.x(i, 0), (static_cast<float>(i) - 2.0f) / 4.0f);
  EXPECT_EQ(p.x(3, 1), (-99.0f - 50.0f) / 0.5f);
  EXPECT_EQ(p.x(0, 1), (100.0f - 50.0f) / 0.5f);
  EXPECT_EQ(p.x(8, 0), 0.0f);  // rows past the set untouched
}

// Fault: a predictor constant over the calibration years has calibration sd 0, and dividing
// by it filled the predictor with infinities and NaNs. It is now centred only, as cross
// centres it in the calibration matrix.
TEST(StandardiseWithCalibration, ConstantCalibrationPredictorIsCentredNotDividedByZero) {
  VariableSet p = make_set(1900, 6, 1, 2500, 5.0f);
  const std::vector<float> means{7.0f}, sds{0.0f};
  standardise_columns(p.x.view(), 6, 1, means, sds);
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(std::isfinite(p.x(i, 0))) << i;
    EXPECT_EQ(p.x(i, 0), static_cast<float>(i) - 2.0f);
  }
}

TEST(DataKindWord, IntermediateFileWords) {
  EXPECT_EQ(data_kind_word(1), "ring_widths");
  EXPECT_EQ(data_kind_word(2), "tr_indices");
  EXPECT_EQ(data_kind_word(3), "climate");
  EXPECT_EQ(data_kind_word(4), "series");
  EXPECT_EQ(data_kind_word(5), "cases");
  EXPECT_EQ(data_kind_word(0), "");
}

}  // namespace
}  // namespace tavik
