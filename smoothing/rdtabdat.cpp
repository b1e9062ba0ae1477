// `rdtabdat`: the series-table reader shared by curvestab and curvefilt.
#include "smoothing/rdtabdat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "smoothing/series_label.h"
#include "textio/io.h"
#include "textio/refusal.h"
#include "textio/value_limit.h"

namespace smoothing {

namespace {

// The year of a row: the 8-byte value truncated toward zero (checked by check_row).
std::int32_t year_of(double v) { return static_cast<std::int32_t>(v); }

// True when a table value is the missing value flag, compared in 8 bytes as the reader does or
// in 4 bytes as the main programs' trimming and filling do (a flag such as 1e30 or -99.9 that
// 4 bytes cannot hold exactly).
bool is_flag(double v, float flag) {
  if (v == static_cast<double>(flag)) return true;
  return std::fabs(v) <= std::numeric_limits<float>::max() && static_cast<float>(v) == flag;
}

// Refuses a row of the table that the programs cannot use: a year or a value that is not a
// finite number (NaN and Inf read as numbers), a year beyond kTableYears (curvefilt's listing
// would show it as "*****"), or a value beyond the data limit (the fill values of gridded
// products such as 1e30: their squares overflow the programs' 4-byte arithmetic). A value
// equal to the missing value flag is missing, whatever it is. The row was read with `notes`;
// the message names the line of the file that holds the cell (a row may run over several lines,
// blank lines passed over).
void check_row(std::string_view file, const textio::ReadNotes& notes, std::span<const double> cells,
               float flag, const std::vector<textio::Text>& names) {
  const double year = cells[0];
  const textio::LinePlace year_place{std::string(file), notes.record_of(0), "year column"};
  if (!std::isfinite(year)) textio::refuse_line(year_place, textio::unusable_value_text(year));
  textio::check_written_year(year_place, year, kTableYears,
                             {"curvestab and curvefilt take the years -9999 to 99999: "
                              "curvefilt writes a year in five columns in its listing"});
  for (std::size_t c = 1; c < cells.size(); ++c) {
    const double v = cells[c];
    if (textio::within_data_limit(v) || is_flag(v, flag)) continue;
    textio::refuse_line({std::string(file), notes.record_of(c),
                         series_label(static_cast<std::int32_t>(c), names[c])},
                        textio::unusable_value_text(v));
  }
}

// The records a row of the table was read from: its year from record `first`, the row up to
// record `end`.
struct RowRecords {
  std::int64_t first = 0;
  std::int64_t end = 0;
};

// Refuses a row whose year does not follow the row before: the table holds one record a year,
// consecutive and increasing. A year left out or repeated, a table listed newest year first,
// or a row with fewer numbers than columns (the next line's year is then read as its last
// value, and the next row begins with a value) would otherwise put values under other years.
// Where the row before ran over several lines, the message names them too: a short row takes
// its missing numbers from the next line, and the fault then lies there, not where the year
// does not follow.
void check_year_follows(std::string_view file, const textio::ReadNotes& notes,
                        std::span<const double> cells, std::int32_t expected, RowRecords before) {
  const double year = cells[0];
  if (year_of(year) == expected) return;
  const std::int32_t before_first = textio::shown_record(before.first);
  const std::int32_t before_last = textio::shown_record(before.end);
  textio::Text found(16);
  if (year == std::trunc(year)) {
    textio::write_buffer(found, "(i0)", year_of(year));
  } else {
    textio::write_buffer(found, "(f0.3)", year);
  }
  const std::string numbers = "the table needs one line a year, in increasing order, each with " +
                              std::to_string(cells.size()) + " numbers";
  const textio::LinePlace place{std::string(file), notes.record_of(0)};
  const std::string why = textio::year_not_following_text(
      "year " + std::string(found.trimmed()) + " found", expected);
  if (before_last > before_first) {
    textio::refuse_line(place, why,
                        {numbers, "the row of " + std::to_string(expected - 1) + " ran from line " +
                                      std::to_string(before_first) + " on to line " +
                                      std::to_string(before_last) +
                                      ": a row with fewer numbers takes them from the next line"});
  }
  textio::refuse_line(place, why, {numbers});
}

std::int32_t ask_column_count(std::int32_t max_cols) {
  for (;;) {
    std::int32_t ncol = 0;
    textio::write(textio::kConsole, "(1x,'Enter number of columns including years',t45,'==> ',$)");
    textio::read_free(textio::kConsole, ncol);
    if (ncol >= 2 && ncol <= max_cols) return ncol;
    textio::write(textio::kConsole,
                  "(/1x,'*** the number of columns must be from 2 to ',i5,' ***')", max_cols);
  }
}

}  // namespace

void rdtabdat(int unit, std::string_view file, std::int32_t max_rows, std::int32_t max_cols,
              SeriesTable& table) {
  const std::int32_t ncol = ask_column_count(max_cols);
  textio::write(textio::kConsole, "(1x,'Enter missing value flag, e.g., -999.00',t45,'==> ',$)");
  textio::read_free(textio::kConsole, table.flag);

  // The names from their own line, one for each column (a line of numbers alone, or of fewer
  // names, stops the run); a spreadsheet's empty cell is a blank name.
  std::vector<textio::Text> names(static_cast<std::size_t>(ncol), textio::Text(kSeriesNameLength));
  textio::read_free(unit, {.cells = textio::CellRule::Names, .one_line = true},
                    std::span<textio::Text>(names));
  std::array<char, 32> flag_text{};
  const char* flag_end =
      std::to_chars(flag_text.begin(), flag_text.end(), static_cast<double>(table.flag)).ptr;
  // Rows of the table: an empty cell is a missing value (the flag); a row of TABs or commas
  // ends at its line end, and no line holds more values than its row.
  textio::ReadNotes notes;
  const textio::ReadOptions cells{.cells = textio::CellRule::Values,
                                  .rows = true,
                                  .empty_cell = std::string_view(flag_text.data(), flag_end),
                                  .notes = &notes};

  // Year records, row by row; end of file ends the table (a file that ends inside a row, a
  // value that does not read, a null value or a "/" stop the run).
  const auto width = static_cast<std::size_t>(ncol);
  std::vector<double> rows;  // row-major while reading
  std::vector<double> record(width);
  std::int32_t n_rows = 0;
  RowRecords last_row;
  for (;;) {
    std::fill(record.begin(), record.end(), 0.0);
    const textio::IoResult r = textio::try_read_free(unit, cells, std::span<double>(record));
    if (r.status == textio::IoStatus::End) break;
    if (!r.ok()) textio::detail::refuse_unread(unit, r);
    if (n_rows == max_rows) {
      textio::write(textio::kConsole,
                    "(/1x,'*** the series table holds more than ',i5,' years ***')", max_rows);
      textio::stop_failed(" ");
    }
    check_row(file, notes, record, table.flag, names);
    if (n_rows > 0)
      check_year_follows(file, notes, record, year_of(rows[rows.size() - width]) + 1, last_row);
    rows.insert(rows.end(), record.begin(), record.end());
    ++n_rows;
    last_row = {notes.record_of(0), textio::records_before(unit)};
  }
  if (n_rows == 0) {
    textio::write(textio::kConsole, "(/1x,'*** the series table holds no years ***')");
    textio::stop_failed(" ");
  }

  const std::int32_t n_series = ncol - 1;
  table.n_rows = n_rows;
  table.ncol = n_series;
  table.values.assign(static_cast<std::size_t>(n_rows) * static_cast<std::size_t>(n_series), 0.0);
  table.first_years.assign(static_cast<std::size_t>(n_series), 0);
  table.last_years.assign(static_cast<std::size_t>(n_series), 0);
  table.counts.assign(static_cast<std::size_t>(n_series), 0);
  table.names.assign(static_cast<std::size_t>(n_series), textio::Text(kSeriesNameLength));

  const double flag = static_cast<double>(table.flag);
  auto cell = [&](std::int32_t row, std::int32_t col) {
    return rows[static_cast<std::size_t>(row) * width + static_cast<std::size_t>(col)];
  };
  for (std::int32_t j = 0; j < n_series; ++j) {
    const auto uj = static_cast<std::size_t>(j);
    const std::int32_t col = j + 1;
    std::int32_t first_row = 0;
    while (first_row < n_rows && cell(first_row, col) == flag) ++first_row;
    std::int32_t last_row = n_rows - 1;
    while (last_row >= first_row && cell(last_row, col) == flag) --last_row;
    if (first_row > last_row) {  // no valid value: no years
      table.first_years[uj] = year_of(cell(0, 0));
      table.last_years[uj] = table.first_years[uj] - 1;
      table.counts[uj] = 0;
    } else {
      table.first_years[uj] = year_of(cell(first_row, 0));
      table.last_years[uj] = year_of(cell(last_row, 0));
      table.counts[uj] = last_row - first_row + 1;
      for (std::int32_t r = first_row; r <= last_row; ++r) {
        table.value(r - first_row, j) = cell(r, col);
      }
    }
    table.names[uj] = names[uj + 1].view();
  }
}

}  // namespace smoothing
