// The drought atlas: grid point coordinates and one reconstructed value per point and year.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "textio/refusal.h"

namespace gridclip {

// The atlas missing value, compared exactly as a 4-byte real.
inline constexpr float kAtlasMissing = -99.999f;

// Checked limits of the atlas: grid points and years (rows).
inline constexpr std::int32_t kMaxGridPoints = 6000;
inline constexpr std::int32_t kMaxAtlasYears = 6000;

// The years of the atlas: its year field has five columns, and the region files write a year
// in five columns ("i5"), which hold the years -9999 to 99999.
inline constexpr textio::WrittenYears kAtlasYears = textio::years_in_columns(5);

// The atlas as read, kept unchanged for every region. Grid point i (0-based here) has grid
// number i + 1; row k stands for the year first_year + k.
struct Atlas {
  std::vector<float> lon;  // decimal degrees, west negative
  std::vector<float> lat;  // decimal degrees, south negative
  std::int32_t first_year = 0;
  std::int32_t n_years = 0;
  std::vector<float> values;  // n_years rows of n_points values, row after row
  std::int32_t n_columns = 0;  // the most value fields a row of the file holds

  std::int32_t n_points() const { return static_cast<std::int32_t>(lon.size()); }
  std::span<const float> row(std::int32_t k) const {
    const auto n = static_cast<std::size_t>(n_points());
    return std::span<const float>(values).subspan(static_cast<std::size_t>(k) * n, n);
  }
  float value(std::int32_t k, std::int32_t i) const {
    return values[static_cast<std::size_t>(k) * static_cast<std::size_t>(n_points()) +
                  static_cast<std::size_t>(i)];
  }
};

// Reads an atlas coordinates file on `unit`: one free-form read of longitude and latitude per
// grid point. A read that fails (a heading) skips the rest of its line and adds no point; end
// of file ends the list. More than kMaxGridPoints points, a latitude outside -90..90 (the
// line named), or no point at all (the first line skipped quoted) stop the run with a message.
void read_atlas_coordinates(int unit, Atlas& atlas);

// Reads the atlas reconstruction file `file` open on `unit`: line 1 is ignored, then each line
// that reads under "(i5,12000f8.3)" becomes one row of n_points values; lines that do not read,
// and blank lines, are skipped; end of file ends the table. A value field that is wholly blank,
// or lies beyond the end of a short line, holds the missing value. The first row's year field
// gives the first year; every later row with a year field stands for that year, years left out
// before it becoming rows of missing values (a row with a blank year field follows the row
// before it). These stop the run with a message: a year that does not follow the row before it
// (the line and year named), a row with a blank year field after the year 99999 (beyond
// kAtlasYears; the line named), a value that is not a finite number or lies beyond
// textio::kLargestDataMagnitude (a fill value; the line and grid point named), more than
// kMaxAtlasYears rows, no row at all, and lines that hold values for fewer grid points than
// n_points (the widest line counts). A record that cannot be read is a fatal I/O error.
void read_atlas_reconstructions(int unit, std::string_view file, Atlas& atlas);

}  // namespace gridclip
