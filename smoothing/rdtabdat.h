// `rdtabdat`: reads a series table (a column of years, one column per series) into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "textio/refusal.h"
#include "textio/text.h"

namespace smoothing {

inline constexpr std::int32_t kTableMaxRows = 2500;          // year records
inline constexpr std::int32_t kCurvestabMaxColumns = 12000;  // columns with the year column
inline constexpr std::int32_t kCurvefiltMaxColumns = 6000;
inline constexpr std::size_t kSeriesNameLength = 20;

// The years of a series table: curvefilt writes a year in five columns ("i5") in its filter
// listing, which hold the years -9999 to 99999 (curvestab's plots, in 4-byte reals, hold
// them exactly too).
inline constexpr textio::WrittenYears kTableYears = textio::years_in_columns(5);

// The table after `rdtabdat`: series j (0-based) packed to the top of its own column, from
// the year of its first valid value to the year of its last one.
struct SeriesTable {
  std::int32_t n_rows = 0;     // year records read
  std::int32_t ncol = 0;       // number of series
  std::vector<double> values;  // n_rows x ncol, column-major
  std::vector<std::int32_t> first_years, last_years, counts;
  std::vector<textio::Text> names;  // kSeriesNameLength characters each
  float flag = 0.0f;                // the missing value flag typed by the user

  double& value(std::int32_t row, std::int32_t series) {
    return values[static_cast<std::size_t>(series) * static_cast<std::size_t>(n_rows) +
                  static_cast<std::size_t>(row)];
  }
  double value(std::int32_t row, std::int32_t series) const {
    return values[static_cast<std::size_t>(series) * static_cast<std::size_t>(n_rows) +
                  static_cast<std::size_t>(row)];
  }
};

// Asks the number of columns (years included; asked again outside 2 to max_cols) and the
// missing value flag on the console, then reads the names record and the year records of the
// series table open on `unit` (free form, up to end of file). A table value equal to the flag
// widened to 8 bytes is missing. Per series: first and last year of its valid values, count
// of the years between them, and its values of those years packed to rows 0..count-1 (missing
// values inside the run stay in place). A table with more than max_rows year records, or
// with none, stops the program with a console message; so does a record with a year beyond
// kTableYears or a value the programs cannot compute with (not a finite number, or beyond
// their range: the flag itself is exempt), the message naming the `file`, the line and the
// series, and a
// record whose year is not the year after the record before, the message naming the file,
// the line and the years expected and found. The names stand on their own line, a name for
// each column; the rows keep the rules of a table's rows (textio's ReadOptions::rows): a line
// that breaks them, a value that does not read, a null value or a "/" stop the program too.
void rdtabdat(int unit, std::string_view file, std::int32_t max_rows, std::int32_t max_cols,
              SeriesTable& table);

}  // namespace smoothing
