// Selection of a region's grid points and its yearly statistics.
#include "gridclip/region.h"

#include <cmath>

#include "smoothing/mnsd.h"

namespace gridclip {

// Turns a latitude/longitude box into grid points, and those points into yearly means, sigmas and
// standard errors. The selection comes first: its grid numbers pick the values that gather_values
// copies into a dense year-by-point matrix. yearly_statistics needs that matrix together with the
// same selection, whose count is the row width. normalise_means then rewrites the mean column in
// place and leaves sigma and sderr in their former units.
Selection select_points(const Atlas& atlas, const RegionBox& box) {
  Selection s;
  for (std::int32_t i = 0; i < atlas.n_points(); ++i) {
    const float lon = atlas.lon[static_cast<std::size_t>(i)];
    const float lat = atlas.lat[static_cast<std::size_t>(i)];
    if (box.west_lon <= lon && lon <= box.east_lon && box.low_lat <= lat && lat <= box.high_lat) {
      s.grid.push_back(i + 1);
      s.lon.push_back(lon);
      s.lat.push_back(lat);
    }
  }
  // mnsd also returns a spread; only the mean positions are kept, so sd is overwritten and
  // dropped.
  float sd = 0.0f;
  smoothing::mnsd(s.lon, s.count(), s.mean_lon, sd);
  smoothing::mnsd(s.lat, s.count(), s.mean_lat, sd);
  return s;
}

std::vector<float> gather_values(const Atlas& atlas, const Selection& selection) {
  const auto ns = static_cast<std::size_t>(selection.count());
  std::vector<float> values(static_cast<std::size_t>(atlas.n_years) * ns);
  for (std::int32_t k = 0; k < atlas.n_years; ++k) {
    const std::span<const float> row = atlas.row(k);
    float* out = values.data() + static_cast<std::size_t>(k) * ns;
    for (std::size_t s = 0; s < ns; ++s)
      out[s] = row[static_cast<std::size_t>(selection.grid[s] - 1)];
  }
  return values;
}

RegionalStatistics yearly_statistics(const Atlas& atlas, const Selection& selection,
                                     const std::vector<float>& selected_values, char frozen) {
  RegionalStatistics stats;
  const std::int32_t ns = selection.count();
  if (ns == 0) return stats;  // no point, no value in any year
  std::vector<float> present;
  present.reserve(static_cast<std::size_t>(ns));
  for (std::int32_t k = 0; k < atlas.n_years; ++k) {
    const float* row =
        selected_values.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(ns);
    present.clear();
    for (std::int32_t s = 0; s < ns; ++s) {
      if (row[s] != kAtlasMissing) present.push_back(row[s]);
    }
    const auto count = static_cast<std::int32_t>(present.size());
    // With 4 points and 3 values, 'n' uses the year with count 3 and 'y' skips it. Either way
    // count is at least 1 below, so the division by its root is defined.
    const bool used = (frozen == 'n' && count >= 1) || (frozen == 'y' && count == ns);
    if (!used) continue;
    float mean = 0.0f;
    float sigma = 0.0f;
    smoothing::mnsd(present, count, mean, sigma);
    // Skipped years make positions in stats differ from atlas rows, so k is kept to find the
    // matrix row again.
    stats.rows.push_back(k);
    stats.years.push_back(atlas.first_year + k);
    stats.count.push_back(count);
    stats.mean.push_back(mean);
    stats.sigma.push_back(sigma);
    stats.sderr.push_back(sigma / std::sqrt(static_cast<float>(count)));
  }
  return stats;
}

void normalise_means(RegionalStatistics& stats) {
  const std::int32_t nu = stats.n_used();
  if (nu == 0) return;
  float m = 0.0f;
  float s = 0.0f;
  smoothing::mnsd(stats.mean, nu, m, s);
  // The test is also false when s is not a number, which gives 0 as well.
  for (float& v : stats.mean) v = s > 0.0f ? (v - m) / s : 0.0f;
}

}  // namespace gridclip
