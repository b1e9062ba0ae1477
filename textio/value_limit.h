// The largest magnitude a number read from a data file may have. The programs compute with
// 4-byte reals: sums of squares and cross products of 100,000 values of this size (1e30 each)
// stay far below the 3.4e38 limit of a 4-byte real. The fill values of gridded products
// (1e20, 1e30, 9.96921e36) lie beyond it, so they are refused rather than computed with.
#pragma once

#include <cmath>

namespace textio {

inline constexpr double kLargestDataMagnitude = 1.0e15;

// True when `value` is a finite number no larger in magnitude than kLargestDataMagnitude
// (false for NaN and the infinities).
inline bool within_data_limit(double value) {
  return std::fabs(value) <= kLargestDataMagnitude;
}

}  // namespace textio
