// `mnsd`: mean and standard deviation of a series, in 4-byte arithmetic, two passes.
#include "smoothing/mnsd.h"

#include <cmath>

namespace smoothing {

void mnsd(std::span<const float> x, std::int32_t n, float& mean, float& sd) {
  float sum = 0.0f;
  for (std::int32_t i = 0; i < n; ++i) sum += x[static_cast<std::size_t>(i)];
  mean = sum / static_cast<float>(n);
  if (n == 1) {
    sd = 0.0f;
    return;
  }
  float squares = 0.0f;
  for (std::int32_t i = 0; i < n; ++i) {
    const float d = x[static_cast<std::size_t>(i)] - mean;
    squares += d * d;
  }
  sd = std::sqrt(squares / static_cast<float>(n - 1));
}

}  // namespace smoothing
