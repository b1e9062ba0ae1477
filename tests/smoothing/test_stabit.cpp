// stabit: variance stabilisation keeps the mean and standard deviation, leaves deviations of
// constant size alone, evens out a growing spread, and stops on a non-positive smooth.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "smoothing/mnsd.h"
#include "smoothing/spline.h"
#include "smoothing/stabit.h"
#include "textio/io.h"

namespace {

using smoothing::kSeriesSplineCapacity;

std::int32_t size_of(const std::vector<float>& v) { return static_cast<std::int32_t>(v.size()); }

TEST(Stabit, KeepsMeanAndStandardDeviation) {
  std::vector<float> y(200);
  for (std::size_t i = 0; i < y.size(); ++i) {
    const double t = static_cast<double>(i);
    // The amplitude of the sine climbs from 0.2 at the first value to 0.2 + 199/50 = 4.18 at the
    // last.
    y[i] = static_cast<float>(3.0 + (0.2 + t / 50.0) * std::sin(t * 1.3) + 0.1 * std::cos(t));
  }
  // Measured before the call, because stabit replaces y with the stabilised series.
  float mean = 0.0f, sd = 0.0f;
  smoothing::mnsd(y, size_of(y), mean, sd);
  std::vector<float> work(y.size());
  // Neither 0 nor 1, so the check below proves that stabit set the flag.
  std::int32_t flag = -1;
  smoothing::stabit(y, work, size_of(y), 30, kSeriesSplineCapacity, flag);
  EXPECT_EQ(flag, 0);
  float new_mean = 0.0f, new_sd = 0.0f;
  smoothing::mnsd(y, size_of(y), new_mean, new_sd);
  EXPECT_NEAR(new_mean, mean, 1e-5f);
  EXPECT_NEAR(new_sd, sd, 1e-5f);

  // The spread grew fourfold along the series; after stabilisation the halves match.
  float first_sd = 0.0f, second_sd = 0.0f, m = 0.0f;
  // Each half is measured about its own mean, which is discarded through m.
  smoothing::mnsd(std::span<const float>(y).first(100), 100, m, first_sd);
  smoothing::mnsd(std::span<const float>(y).last(100), 100, m, second_sd);
  EXPECT_NEAR(first_sd / second_sd, 1.0f, 0.2f);
}

TEST(Stabit, DeviationsOfConstantSizeComeBackUnchanged) {
  std::vector<float> y(20);
  // Deviations of 2 about the mean 0.5, equally many of each sign.
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = (i % 2 == 0) ? 2.5f : -1.5f;
  const std::vector<float> original = y;
  std::vector<float> work(y.size());
  std::int32_t flag = -1;
  smoothing::stabit(y, work, size_of(y), 10, kSeriesSplineCapacity, flag);
  for (std::size_t i = 0; i < y.size(); ++i) {
    EXPECT_NEAR(y[i], original[i], 2e-6f) << i;
    // The deviation sizes |2.5 - 0.5| and |-1.5 - 0.5| are both 2. A constant sequence passes
    // through the smoother unchanged, so work must hold exactly 2.
    EXPECT_EQ(work[i], 2.0f) << i;
  }
}

// Both cases reach the same stop: equal values give deviations of 0, whose smooth is 0 and not
// positive, while three values make spline leave -9998, a negative number, in the first element.
TEST(Stabit, NonPositiveSmoothStopsTheProgram) {
  struct Case {
    const char* what;
    std::vector<float> y;
  };
  const Case cases[] = {
      {"a constant series has no deviations", {4, 4, 4, 4, 4, 4}},
      {"three values leave the too-short code", {1, 2, 3}},
  };
  for (const Case& c : cases) {
    std::vector<float> y = c.y;
    // Positive from the start, so a stop cannot come from what work held before the call.
    std::vector<float> work(y.size(), 1.0f);
    std::int32_t flag = 0;
    try {
      smoothing::stabit(y, work, size_of(y), 10, kSeriesSplineCapacity, flag);
      // Reached only if stabit returns normally; it records the failure and lets the next case
      // run.
      ADD_FAILURE() << c.what << ": no stop";
    } catch (const textio::ProgramStop& stop) {
      // The flag is passed by reference, so its value of 1 can still be read after the exception.
      EXPECT_EQ(stop.text, "Spline used for variance stabilization goes negative") << c.what;
      EXPECT_EQ(flag, 1) << c.what;
    }
  }
}

}  // namespace
