// `stabit`: variance stabilisation of one series, in 4-byte arithmetic.
#include "smoothing/stabit.h"

#include <cmath>
#include <vector>

#include "smoothing/mnsd.h"
#include "smoothing/spline.h"
#include "textio/io.h"

namespace smoothing {

void stabit(std::span<float> y, std::span<float> work, std::int32_t n, std::int32_t period,
            std::int32_t mxy, std::int32_t& flag) {
  flag = 0;
  const auto un = static_cast<std::size_t>(n < 0 ? 0 : n);
  float target_mean = 0.0f;
  float target_sd = 0.0f;
  mnsd(y, n, target_mean, target_sd);

  // Absolute deviations from the mean; the signs are put back after the division.
  std::vector<char> negative(un);
  for (std::size_t i = 0; i < un; ++i) {
    y[i] = y[i] - target_mean;
    negative[i] = y[i] < 0.0f;
    y[i] = std::fabs(y[i]);
  }

  float p = 0.0f;
  spline(n, y, work, p, period, mxy);
  for (std::size_t i = 0; i < un; ++i) {
    if (work[i] <= 0.0f) {
      flag = 1;
      textio::stop_failed("Spline used for variance stabilization goes negative");
    }
    y[i] = y[i] / work[i];
    if (negative[i]) y[i] = -y[i];
  }

  // Back to the series' own mean and standard deviation. Ratios without spread (all equal)
  // are standard scores of 0, so every value becomes the mean.
  float m = 0.0f;
  float s = 0.0f;
  mnsd(y, n, m, s);
  for (std::size_t i = 0; i < un; ++i) {
    const float z = s > 0.0f ? (y[i] - m) / s : 0.0f;
    y[i] = z * target_sd + target_mean;
  }
}

}  // namespace smoothing
