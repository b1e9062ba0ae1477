// Statistics without a value: the test for a fit that leaves no residual variance, and the
// blank field such a statistic is listed in.
#pragma once

#include <cstddef>
#include <limits>
#include <string_view>

#include "textio/text.h"

namespace tavik {

// The unit roundoff of 4-byte reals (2^-24).
inline constexpr float kUnitRoundoff = std::numeric_limits<float>::epsilon() / 2.0f;

// Whether a fit whose explained fraction of the variance is `explained` (an r squared, or the
// cumulative R squared of `terms` uncorrelated components) leaves no residual variance within
// the precision of the 4-byte arithmetic it comes from. An exact fit rounds to anything from a
// few units below 1 to a few above (a series correlated with itself gives an r one unit from 1,
// so 1 - r^2 of 2 units; twelve components that span the predictand leave up to 6 units), so
// the residual fraction 1 - explained counts as zero up to terms + 1 units of roundoff.
// Statistics that divide by it (the t of a perfect correlation, the AIC, the F ratio, the
// Durbin-Watson statistic) have no value then. A fraction that is not a number is no fit.
constexpr bool exact_fit(float explained, int terms) {
  return 1.0f - explained <= static_cast<float>(terms + 1) * kUnitRoundoff;
}

// A statistic as its listing field: its value under `fmt` (one edit descriptor of `width`
// characters), or blanks where it has no value.
textio::Text statistic_field(std::size_t width, std::string_view fmt, float value, bool defined);

}  // namespace tavik
