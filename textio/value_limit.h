// The largest magnitudes a number read from a data file may have. The programs compute with
// 4-byte reals: sums of squares and cross products of 100,000 values of this size (1e30 each)
// stay far below the 3.4e38 limit of a 4-byte real. The fill values of gridded products
// (1e20, 1e30, 9.96921e36) lie beyond it, so they are refused rather than computed with.
#pragma once

#include <cmath>
#include <cstdint>

namespace textio {

inline constexpr double kLargestDataMagnitude = 1.0e15;

// True when `value` is a finite number no larger in magnitude than kLargestDataMagnitude
// (false for NaN and the infinities).
inline bool within_data_limit(double value) {
  return std::fabs(value) <= kLargestDataMagnitude;
}

// The largest magnitude of a year read from a file or typed. Years are 4-byte integers, and
// the programs add to them and subtract them: a year plus or minus a count of years (the
// years of a series or a dataset, a lag, the span of a climate mask) and the span between the
// earliest and the latest year of several series (at most 2 x 999,999,999 + 1) stay within
// 4-byte integers.
inline constexpr std::int32_t kLargestYear = 999'999'999;

// True when `year` is no larger in magnitude than kLargestYear (false for NaN and the
// infinities); a fraction above it counts as beyond.
inline bool year_within_limit(double year) {
  return std::fabs(year) < static_cast<double>(kLargestYear) + 1.0;
}

}  // namespace textio
