// Trimming of a packed series: missing values at its ends are dropped.
#pragma once

#include <cstdint>

#include "smoothing/rdtabdat.h"

namespace smoothing {

// Leading and trailing values of series k equal to the flag, compared as 4-byte reals.
struct Trim {
  std::int32_t lead = 0;
  std::int32_t trail = 0;
};

// Counts the missing values at the ends of series k's count(k) packed values and updates the
// table's first year, last year and count of the series (count >= 0: the values of a series
// missing throughout are all leading ones).
Trim trim_series(SeriesTable& table, std::int32_t k);

}  // namespace smoothing
