// `mnsd`: mean and standard deviation (divisor n - 1) of a series in 4-byte reals.
#pragma once

#include <cstdint>
#include <span>

namespace smoothing {

// Two passes: mean := sum / n, sd := sqrt(sum of squared deviations / (n - 1)). With n <= 0
// the mean is 0/n; with n = 1 the standard deviation is 0 (one value has no spread).
void mnsd(std::span<const float> x, std::int32_t n, float& mean, float& sd);

}  // namespace smoothing
