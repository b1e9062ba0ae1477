// The three region files: grid point coordinates, yearly values, and the yearly average.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "gridclip/region.h"

namespace gridclip {

// Units of the region files: 10 the coordinate file, then the series file; 11 the average file.
inline constexpr int kSeriesUnit = 10;
inline constexpr int kAverageUnit = 11;

// The first line of every region file: the region name and its mean latitude and longitude.
void write_region_header(int unit, std::string_view region_name, const Selection& selection);

// Writes the region coordinate file (header, column line, one line per selected point) on
// `unit` under `file_name` and closes it.
void write_coordinate_file(int unit, std::string_view file_name, std::string_view region_name,
                           const Selection& selection);

// Opens the region series file on `unit` and writes its header and " YEAR" line.
void open_series_file(int unit, std::string_view file_name, std::string_view region_name,
                      const Selection& selection);

// One line per used year: the year of its atlas row and all selected values of that row.
void write_series_lines(int unit, const RegionalStatistics& stats, const Selection& selection,
                        const std::vector<float>& selected_values);

// Opens the region average file on `unit` and writes its header line.
void open_average_file(int unit, std::string_view file_name, std::string_view region_name,
                       const Selection& selection);

// The average file's column header with the smoothing period, then one line per used year.
void write_average_table(int unit, std::int32_t period, const RegionalStatistics& stats);

}  // namespace gridclip
