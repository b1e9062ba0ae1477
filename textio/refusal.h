// Refusals of the lines of a data file: one framing and one text per fault for every reader of
// every program, so that a fault reads the same wherever it is found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "textio/format.h"
#include "textio/value_limit.h"

namespace textio {

// Where a refused value stands: the file, its line (1-based; 0 names the file alone), the
// column (from 1, a TAB counting as one character; 0 names none) and what the line holds there
// ("series 3", "climate dataset 1, month 7", "grid point 17"; empty names nothing).
struct LinePlace {
  std::string file;
  std::int64_t line = 0;
  std::string what = {};
  std::size_t column = 0;
};

// The place of the line a read from `unit` has just taken (its file and records_before).
LinePlace line_read(int unit, std::string what = {});

// "<file>, line <n>, column <c>, <what>: <why>", the parts not named left out; the line
// number held to 4-byte integers as every message shows it.
std::string line_fault(const LinePlace& place, std::string_view why);

// The lines of refuse_line without the end of the run: for a reader whose own stop follows.
void show_refusal(const LinePlace& place, std::string_view why,
                  std::initializer_list<std::string_view> hints = {}, int list_unit = 0);

// Ends the run early on its data (exit status 3) after the console line
// " *** <line_fault> ***" (after an empty line) and a line " *** <hint> ***" for each hint
// (what to change in the file), and the same lines from column 10 of the listing on
// `list_unit` when it is above 0. A `stop_text` other than a blank is the run's stop text, shown
// as the last console line.
[[noreturn]] void refuse_line(const LinePlace& place, std::string_view why,
                              std::initializer_list<std::string_view> hints = {}, int list_unit = 0,
                              std::string_view stop_text = " ");

// ---- The texts of the faults ----

// A value that is not a finite number or lies beyond `largest`: "NaN is not a finite number"
// (Infinity, -Infinity), or "1.0000E+30 is too large a value (largest magnitude 1.0E+15)".
// The value is shown with as many digits as it takes to tell it from the largest magnitude.
std::string unusable_value_text(double value, double largest = kLargestDataMagnitude);

// A year beyond the years first..last (by default those of kLargestYear): "year 2147483647
// lies beyond the years -999999999 to 999999999".
std::string year_beyond_text(double year, std::int64_t first = -kLargestYear,
                             std::int64_t last = kLargestYear);

// The years a program's files hold: it writes a year in `width` columns ("i4": -999 to 9999,
// "i5": -9999 to 99999), and a year beyond them would be written as asterisks.
struct WrittenYears {
  std::int32_t first;
  std::int32_t last;
};
constexpr WrittenYears years_in_columns(int width) {
  std::int32_t power = 1;
  for (int i = 1; i < width; ++i) power *= 10;
  return {-(power - 1), power * 10 - 1};
}

// Ends the run early on its data (refuse_line, with `hints` and `list_unit`) naming `place`,
// the line that holds `year`, when `year` lies beyond `years` (year_beyond_text says the range;
// the hints say which files write the years).
void check_written_year(const LinePlace& place, double year, WrittenYears years,
                        std::initializer_list<std::string_view> hints, int list_unit = 0);

// A data line whose year does not follow the line before it: "<found> where <expected> was
// expected (after <expected - 1>)", `found` saying what the line holds ("year 1931 found",
// "the year field is blank"). With `or_later` a later year would have served too: "... where
// 1903 or a later year was expected (after 1902)".
std::string year_not_following_text(std::string_view found, std::int64_t expected,
                                    bool or_later = false);

// A latitude beyond the poles: "latitude 95.00 is not within -90..90".
std::string latitude_text(double latitude);
// What to change in a coordinates file whose latitude is beyond the poles (its columns
// swapped, or a column such as a name or an ID in front of the longitude).
inline constexpr std::string_view kLongitudeFirst =
    "each line must begin with a longitude, then a latitude";

// A line's text for a message, between quotes: its trailing blanks dropped, a long line shown
// by its start ("'1960   NA  12.5 ...'"), control characters shown as escapes (quoted_text).
std::string quoted_line(std::string_view text);

// A field that a read stopped on because it does not convert (ReadNotes::bad_field): "'NA' is
// no number", its characters quoted without the blanks around them.
std::string no_number_text(std::string_view field);

// The first line of a coordinates file that a reader skipped (it did not read as a point: a
// heading, a name column first), and why.
struct SkippedLine {
  std::int64_t line = 0;  // 0: no line was skipped (`why` may still say why none could read)
  std::string text;
  std::string why;
};

// After a guarded read from `unit` that failed with `failed` (the unit standing after the line
// it failed on): that line and why, noted in `skipped` when no line is noted there yet.
void note_skipped_line(int unit, const IoResult& failed, SkippedLine& skipped);

// Ends the run (refuse_line) on the coordinates file `file` that holds `points` points, where
// `wanted` says what it must hold (": it must hold one point for each of 3 series"):
// " *** <file>: the coordinates file holds <points> points<wanted> ***". When it holds none,
// the lines after it quote the first line skipped and why it did not read
// (" *** <file>, line 1: skipped 'ID1 -110.25 35.50': cannot read 'ID1' as a real (item 1) ***")
// and say what a line must hold (kLongitudeFirst).
[[noreturn]] void refuse_point_count(std::string_view file, std::int64_t points,
                                     std::string_view wanted, const SkippedLine& skipped,
                                     int list_unit = 0);

}  // namespace textio
