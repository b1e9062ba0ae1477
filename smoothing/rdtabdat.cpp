// `rdtabdat`: the series-table reader shared by curvestab and curvefilt.
#include "smoothing/rdtabdat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "smoothing/unusable_value.h"
#include "textio/io.h"

namespace smoothing {

namespace {

// Years are refused beyond this size, so that a year plus or minus a count of table rows (the
// years of a series, its trimming, its listing) stays within 32-bit integers.
constexpr double kYearLimit = 1.0e9;

// The year of a row: the 8-byte value truncated toward zero (checked by check_row).
std::int32_t year_of(double v) { return static_cast<std::int32_t>(v); }

// The record of the file that holds cell `cell` (0: the year) of the table row whose read
// began after record `start`: a row may run over several lines and blank lines are passed
// over, so the row is read again from its start up to that cell.
std::int32_t record_of_cell(int unit, std::int64_t start, std::size_t cell,
                            const textio::CellCheck& cells) {
  textio::rewind(unit);
  textio::Text skipped(1);
  for (std::int64_t r = 0; r < start; ++r) textio::read(unit, "(a)", skipped);
  std::vector<double> again(cell + 1);
  textio::read_free_cells(unit, cells, std::span<double>(again));
  return static_cast<std::int32_t>(std::min<std::int64_t>(
      textio::records_before(unit), std::numeric_limits<std::int32_t>::max()));
}

// Refuses a row of the table that the programs cannot use: a year or a value that is not a
// finite number (NaN and Inf read as numbers), a year beyond kYearLimit, or a value beyond
// 4-byte reals (it would become an infinity in the programs' 4-byte arithmetic). A value equal
// to the missing value flag is missing, whatever it is. The row was read from `unit` after
// record `start`; the message names the record of the file that holds the cell.
void check_row(std::string_view file, int unit, std::int64_t start, std::span<const double> cells,
               double flag, const std::vector<textio::Text>& names,
               const textio::CellCheck& check) {
  const double year = cells[0];
  if (!std::isfinite(year) || !(std::fabs(year) < kYearLimit)) {
    const ValuePlace place{file, record_of_cell(unit, start, 0, check), "year column"};
    if (!std::isfinite(year)) refuse_not_finite(place, year);
    refuse_out_of_range(place, year);
  }
  for (std::size_t c = 1; c < cells.size(); ++c) {
    const double v = cells[c];
    if (v == flag || std::fabs(v) <= std::numeric_limits<float>::max()) continue;
    std::string series = "series " + std::to_string(c);
    if (!names[c].is_blank()) series += " (" + std::string(names[c].trimmed()) + ")";
    const ValuePlace place{file, record_of_cell(unit, start, c, check), series};
    if (!std::isfinite(v)) refuse_not_finite(place, v);
    refuse_out_of_range(place, v);
  }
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

  // A spreadsheet's empty cell is a blank name, or a missing value (the flag).
  std::vector<textio::Text> names(static_cast<std::size_t>(ncol), textio::Text(kSeriesNameLength));
  textio::read_free_cells(unit, {.rule = textio::CellRule::Names, .empty_cell = "' '"},
                          std::span<textio::Text>(names));
  std::array<char, 32> flag_text{};
  const char* flag_end =
      std::to_chars(flag_text.begin(), flag_text.end(), static_cast<double>(table.flag)).ptr;
  const textio::CellCheck cells{.empty_cell = std::string_view(flag_text.data(), flag_end)};

  // Year records, row by row; end of file ends the table. Values a record leaves unread (a
  // "/" or a null value) read as 0.
  const auto width = static_cast<std::size_t>(ncol);
  std::vector<double> rows;  // row-major while reading
  std::vector<double> record(width);
  std::int32_t n_rows = 0;
  for (;;) {
    std::fill(record.begin(), record.end(), 0.0);
    const std::int64_t start = textio::records_before(unit);
    const textio::IoResult r = textio::try_read_free_cells(unit, cells, std::span<double>(record));
    if (r.status == textio::IoStatus::End) break;
    if (!r.ok()) textio::detail::fatal("READ", unit, r);
    if (n_rows == max_rows) {
      textio::write(textio::kConsole,
                    "(/1x,'*** the series table holds more than ',i5,' years ***')", max_rows);
      textio::stop_failed(" ");
    }
    check_row(file, unit, start, record, static_cast<double>(table.flag), names, cells);
    rows.insert(rows.end(), record.begin(), record.end());
    ++n_rows;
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
