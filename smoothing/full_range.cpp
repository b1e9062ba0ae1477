// curvefilt's full-range plot vectors.
#include "smoothing/full_range.h"

namespace smoothing {

// Puts a trimmed series and its spline back at their offset among the untrimmed years; lead must
// not be negative, and lead + n must stay within full_count.
FullRangeVectors full_range_vectors(std::span<const float> data, std::span<const float> ys,
                                    std::int32_t n, std::int32_t lead, std::int32_t full_count,
                                    float mean) {
  const auto full = static_cast<std::size_t>(full_count > 0 ? full_count : 0);
  FullRangeVectors v{std::vector<float>(full, 0.0f), std::vector<float>(full, 0.0f),
                     std::vector<float>(full, mean)};
  const auto ulead = static_cast<std::size_t>(lead);
  for (std::size_t i = 0; i < ulead; ++i) {
    v.series[i] = mean;
    v.spline[i] = mean;
  }
  // With full_count 6, lead 2 and n 3, this fills indexes 2 to 4; index 5 keeps its initial 0.
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    v.series[ulead + i] = data[i];
    v.spline[ulead + i] = ys[i];
  }
  return v;
}

}  // namespace smoothing
