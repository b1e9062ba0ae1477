// Statistics without a value: the test for a fit that leaves no residual variance, and the
// blank field such a statistic is listed in.
#pragma once

#include <cmath>
#include <limits>
#include <optional>

namespace tavik {

// The unit roundoff of 4-byte reals (2^-24).
inline constexpr float kUnitRoundoff = std::numeric_limits<float>::epsilon() / 2.0f;

// Whether a fit whose explained fraction of the variance is `explained` (an r squared, or the
// cumulative R squared of `terms` uncorrelated components) leaves no residual variance within
// the rounding of the 4-byte arithmetic it comes from. A series correlated with a copy of
// itself comes out with r up to two units from 1, so 1 - r^2 up to 4 units either side of 0,
// and each further component summed adds the rounding of its square (twelve components that
// span the predictand leave up to 6 units): the residual fraction 1 - explained counts as zero
// up to terms + 3 units of roundoff. Statistics that divide by it (the t of a perfect
// correlation, the AIC, the F ratio, the Durbin-Watson statistic) have no value then. (A
// correlation through a change of units, 1.8 x + 32, may round further from 1: its statistics
// are then finite and listed as they come.) A fraction that is not a number is no fit.
constexpr bool exact_fit(float explained, int terms) {
  return 1.0f - explained <= static_cast<float>(terms + 3) * kUnitRoundoff;
}

// A statistic as it is listed: its value, or none where it has no value; written under its
// edit descriptor, a statistic without a value is a blank field of the descriptor's width.
inline std::optional<float> listed_statistic(float value, bool defined) {
  return defined ? std::optional<float>(value) : std::nullopt;
}
// The same for a statistic that has no value when it is not finite (an infinite t, a NaN).
inline std::optional<float> listed_statistic(float value) {
  return listed_statistic(value, std::isfinite(value));
}

}  // namespace tavik
