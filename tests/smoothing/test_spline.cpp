// spline and mnsd: worked examples, properties of the smoother, its result codes and capacity,
// and agreement with an independent double-precision solution (spline_reference.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "console_capture.h"
#include "smoothing/mnsd.h"
#include "smoothing/spline.h"
#include "textio/io.h"

namespace {

#include "spline_reference.inc"

using smoothing::kSeriesSplineCapacity;
using smoothing::spline;
using smoothing_test::ConsoleCapture;

// Returns the smooth and, where p_out is given, the parameter that spline chose. A failed run does
// not show here as an error: the caller finds the code in the first value of the result.
std::vector<float> smoothed(const std::vector<float>& y, int period, float* p_out = nullptr,
                            int mxy = kSeriesSplineCapacity) {
  std::vector<float> ys(y.size(), 0.0f);
  float p = 0.0f;
  spline(static_cast<std::int32_t>(y.size()), y, ys, p, period, mxy);
  if (p_out != nullptr) *p_out = p;
  return ys;
}

TEST(Spline, AgreesWithTheIndependentSolution) {
  for (const SplineReferenceCase& c : kSplineReference) {
    SCOPED_TRACE(c.name);
    float p = 0.0f;
    const std::vector<float> ys = smoothed(c.y, c.period, &p);
    // The reference p is a double, so it is narrowed before the comparison; otherwise its extra
    // digits would count as a difference.
    EXPECT_FLOAT_EQ(p, static_cast<float>(c.p));
    double scale = 0.0;
    for (float v : c.y) scale = std::max(scale, std::fabs(static_cast<double>(v)));
    for (std::size_t i = 0; i < ys.size(); ++i) {
      // Float results: within about one unit in the last place of the data's magnitude.
      EXPECT_NEAR(ys[i], c.smooth[i], 2e-7 * scale) << "value " << i;
    }
  }
}

TEST(Spline, ParameterForGivenPeriods) {
  struct Case {
    int period;
    double p;
    double tolerance;
  };
  // With w = 2 pi / period, the expected parameter is 6 (1 - cos w)^2 / (2 + cos w). Period 2 has
  // cos w = -1, giving 6 * 4 / 1 = 24; period 10 has w = 36 degrees, giving about 0.0779. Cosine
  // is even, so period -10 must give the same value as 10.
  const double c36 = std::cos(36.0 * 3.14159265358979323846 / 180.0);
  const Case cases[] = {
      {2, 24.0, 0.0},
      {10, 6.0 * (1.0 - c36) * (1.0 - c36) / (2.0 + c36), 1e-8},
      {100, 7.8e-6, 0.05e-6},
      {-10, 6.0 * (1.0 - c36) * (1.0 - c36) / (2.0 + c36), 1e-8},
  };
  for (const Case& c : cases) {
    // Starts at a negative value, which no case expects, so a p left unset fails.
    float p = -1.0f;
    smoothed({1, 2, 4, 8, 16}, c.period, &p);
    // The relative term allows for float rounding: the period 2 row has no tolerance of its own,
    // yet a float near 24 has steps of about 2e-6.
    EXPECT_NEAR(p, c.p, c.tolerance + 1e-7 * c.p) << "period " << c.period;
  }
  // At the chosen p the frequency response is one half at the period.
  for (int period : {5, 10, 32, 100}) {
    float p = 0.0f;
    smoothed({0, 1, 0, 1, 0}, period, &p);
    const double cw = std::cos(2.0 * 3.14159265358979323846 / period);
    // The two terms of the denominator are equal when p is right: for period 10 both are about
    // 0.2188, hence one half.
    const double response = p * (2.0 + cw) / (6.0 * (1.0 - cw) * (1.0 - cw) + p * (2.0 + cw));
    EXPECT_NEAR(response, 0.5, 1e-6) << "period " << period;
  }
}

// A line has zero second differences, so there is nothing to smooth away. The values are multiples
// of 0.25, which floats of this size hold exactly, and so the comparison can be exact.
TEST(Spline, StraightLinesComeBackUnchanged) {
  for (int n : {4, 5, 17, 500}) {
    std::vector<float> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      y[static_cast<std::size_t>(i)] = 3.5f - 0.25f * static_cast<float>(i);
    for (int period : {2, 10, 100}) {
      EXPECT_EQ(smoothed(y, period), y) << "n " << n << " period " << period;
    }
  }
}

TEST(Spline, SineOfThePeriodKeepsHalfItsAmplitude) {
  for (int period : {10, 20, 50}) {
    // Forty periods keep the measured window far from both ends, where the smooth behaves
    // differently.
    const int n = 40 * period;
    std::vector<float> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      y[static_cast<std::size_t>(i)] =
          static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * i / period));
    }
    const std::vector<float> ys = smoothed(y, period);
    // Amplitude of the smooth over two whole periods in the middle, by projection.
    double a = 0.0;
    // Over two whole periods the squared sine sums to period, so dividing by period yields the
    // amplitude itself. Taking hypot of both projections makes the result independent of phase.
    double b = 0.0;
    for (int i = n / 2 - period; i < n / 2 + period; ++i) {
      const double w = 2.0 * 3.14159265358979323846 * i / period;
      a += ys[static_cast<std::size_t>(i)] * std::sin(w) / period;
      b += ys[static_cast<std::size_t>(i)] * std::cos(w) / period;
    }
    EXPECT_NEAR(std::hypot(a, b), 0.5, 1e-4) << "period " << period;
  }
}

TEST(Spline, FourValuesAreSmoothedAndFewerGiveTheTooShortCode) {
  // Distinct starting values show that only the first element is overwritten.
  std::vector<float> ys = {7.0f, 8.0f, 9.0f};
  float p = 123.0f;
  spline(3, std::vector<float>{1, 5, 2}, ys, p, 10, kSeriesSplineCapacity);
  EXPECT_EQ(ys, (std::vector<float>{-9998.0f, 8.0f, 9.0f}));
  EXPECT_EQ(p, 123.0f);  // p is not set either

  const std::vector<float> four = smoothed({1, 3, 2, 5}, 10);
  EXPECT_NE(four[0], -9998.0f);
  // The smooth keeps the sum and the first moment of the data (Q' annihilates lines).
  EXPECT_NEAR(four[0] + four[1] + four[2] + four[3], 11.0, 1e-5);
  // The first moment of the data, with positions 0 to 3, is 0*1 + 1*3 + 2*2 + 3*5 = 22.
  EXPECT_NEAR(four[1] + 2 * four[2] + 3 * four[3], 3 + 4 + 15, 1e-5);
}

TEST(Spline, FailedPivotLeavesItsCodeAndAMessage) {
  // Period 0 makes the parameter not a number, so no row passes the pivot test.
  ConsoleCapture console;
  std::vector<float> y = {1, 2, 4, 8, 16};
  // The fives must survive: on this failure just the first element receives a code, here -9999
  // rather than the -9998 of a short series.
  std::vector<float> ys = {0, 5, 5, 5, 5};
  float p = 0.0f;
  spline(5, y, ys, p, 0, kSeriesSplineCapacity);
  EXPECT_EQ(ys, (std::vector<float>{-9999.0f, 5, 5, 5, 5}));
  EXPECT_TRUE(std::isnan(p));
  EXPECT_EQ(console.output(), ">> sbr spline: matrix not positive definite\n");
}

// The limit is inclusive: n equal to the capacity is smoothed, and one value more throws
// ProgramStop after the message is printed.
TEST(Spline, CapacityIsTheProgramsLimit) {
  struct Case {
    int capacity;
    int n;
    bool stops;
  };
  const Case cases[] = {
      {10000, 10000, false}, {10000, 10001, true}, {5000, 5000, false}, {5000, 5001, true}};
  for (const Case& c : cases) {
    // A new capture for each case keeps the message of a stopped case out of the next one's
    // output.
    ConsoleCapture console;
    std::vector<float> y(static_cast<std::size_t>(c.n));
    for (int i = 0; i < c.n; ++i) y[static_cast<std::size_t>(i)] = static_cast<float>(i % 7);
    std::vector<float> ys(y.size(), 0.0f);
    float p = 0.0f;
    if (c.stops) {
      EXPECT_THROW(spline(c.n, y, ys, p, 20, c.capacity), textio::ProgramStop);
      EXPECT_EQ(console.output(),
                "\n *** series too long for spline subroutine ***\n"
                "  *** enlarge mxy parameter in subroutine ***\n\n");
    } else {
      spline(c.n, y, ys, p, 20, c.capacity);
      EXPECT_EQ(console.output(), "");
      // The data repeat 0 to 6 with mean 3. At the p for period 20, a wave of period 7 keeps only
      // about 1.5 % of its amplitude, so the middle lies close to 3.
      EXPECT_NEAR(ys[static_cast<std::size_t>(c.n / 2)], 3.0f, 0.1f);
    }
  }
}

TEST(Spline, ResultMayReplaceTheSeries) {
  const std::vector<float> y = kSplineReference[1].y;
  const std::vector<float> expected = smoothed(y, 10);
  std::vector<float> in_place = y;
  float p = 0.0f;
  // Input and output are the same vector here, so a value overwritten before its last use as data
  // would change the result.
  spline(static_cast<std::int32_t>(y.size()), in_place, in_place, p, 10, kSeriesSplineCapacity);
  EXPECT_EQ(in_place, expected);
}

TEST(Mnsd, MeanAndStandardDeviation) {
  float mean = 0.0f;
  float sd = 0.0f;
  smoothing::mnsd(std::vector<float>{1, 2, 3, 4}, 4, mean, sd);
  EXPECT_EQ(mean, 2.5f);
  // The divisor is n - 1: the squared deviations sum to 5, and sqrt(5 / 3) = 1.29099.
  EXPECT_FLOAT_EQ(sd, 1.2909944f);
  smoothing::mnsd(std::vector<float>{7, 99}, 1, mean, sd);  // only the first n values count
  EXPECT_EQ(mean, 7.0f);
  // With one value n - 1 is zero; the deviation must come out as 0, not as NaN.
  EXPECT_EQ(sd, 0.0f);
  smoothing::mnsd(std::vector<float>{}, 0, mean, sd);
  EXPECT_TRUE(std::isnan(mean));
}

}  // namespace
