// `stabit`: variance stabilisation of one series by its smoothed absolute deviations.
#pragma once

#include <cstdint>
#include <span>

namespace smoothing {

// y[0..n-1] (in and out) is divided by the spline (of `period` years, capacity `mxy`) of its
// absolute deviations from its mean, signs kept, then rescaled to its original mean and
// standard deviation; work receives the smoothed absolute deviations. A smoothed deviation at
// or below zero sets flag to 1 and stops the program with
// "Spline used for variance stabilization goes negative"; otherwise flag is 0.
void stabit(std::span<float> y, std::span<float> work, std::int32_t n, std::int32_t period,
            std::int32_t mxy, std::int32_t& flag);

}  // namespace smoothing
