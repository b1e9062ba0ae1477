// A region of the atlas: its box, the grid points inside it and their yearly statistics.
#pragma once

#include <cstdint>
#include <vector>

#include "gridclip/atlas.h"

namespace gridclip {

// The latitude/longitude box as typed (no order between the bounds is checked).
struct RegionBox {
  float high_lat = 0.0f;
  float low_lat = 0.0f;
  float east_lon = 0.0f;
  float west_lon = 0.0f;
};

// The grid points inside a box, in increasing grid number, with their mean position.
struct Selection {
  std::vector<std::int32_t> grid;  // grid numbers (1-based)
  std::vector<float> lon;
  std::vector<float> lat;
  float mean_lat = 0.0f;  // not a number when no point is selected
  float mean_lon = 0.0f;
  std::int32_t count() const { return static_cast<std::int32_t>(grid.size()); }
};

// The grid points with west <= lon <= east and low <= lat <= high (bounds inclusive, no
// wrapping at the date line), and the means of their latitudes and longitudes.
Selection select_points(const Atlas& atlas, const RegionBox& box);

// The selected values: n_years rows of the selected points' values, row after row.
std::vector<float> gather_values(const Atlas& atlas, const Selection& selection);

// One row per used year, in atlas row order. The smoothed columns are filled later.
struct RegionalStatistics {
  std::vector<std::int32_t> rows;   // the atlas row (0-based) of each used year
  std::vector<std::int32_t> years;  // the year of that row
  std::vector<std::int32_t> count;  // selected points with a value that year
  std::vector<float> mean, sigma, sderr;
  std::vector<float> smooth_mean, smooth_sigma, smooth_sderr;
  std::int32_t n_used() const { return static_cast<std::int32_t>(rows.size()); }
};

// The yearly statistics over the selected values. A year is used, for frozen 'n', when at
// least one selected point has a value, for frozen 'y' when every selected point has one;
// any other answer uses no year, and neither does a region without grid points. Mean and
// sigma come from mnsd over the year's values; the standard error is sigma / sqrt(count).
RegionalStatistics yearly_statistics(const Atlas& atlas, const Selection& selection,
                                     const std::vector<float>& selected_values, char frozen);

// Replaces the means by their standard scores over the used years; means without spread
// (one year, or all alike) become 0.
void normalise_means(RegionalStatistics& stats);

}  // namespace gridclip
