// curvefilt's full-range plot vectors: a trimmed series placed back among its untrimmed years.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace smoothing {

struct FullRangeVectors {
  std::vector<float> series, spline, mean;
};

// Vectors of full_count values: series and spline are `mean` in the lead years before the
// first valid value, data and ys (n values) in the next n, and 0 in the trimmed years after;
// the mean vector is `mean` throughout.
FullRangeVectors full_range_vectors(std::span<const float> data, std::span<const float> ys,
                                    std::int32_t n, std::int32_t lead, std::int32_t full_count,
                                    float mean);

}  // namespace smoothing
