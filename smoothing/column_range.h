// The start and end column questions of curvestab and curvefilt.
#pragma once

#include <cstdint>

namespace smoothing {

struct ColumnRange {
  std::int32_t start = 1;
  std::int32_t end = 1;
};

// Asks the first and last series to treat (1-based) among n_series, each asked again while
// outside 1 to n_series (the end also while below the start).
ColumnRange ask_column_range(std::int32_t n_series);

}  // namespace smoothing
