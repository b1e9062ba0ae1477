// Refusals of the lines of a data file: one framing and one text per fault.
#include "textio/refusal.h"

#include <cmath>
#include <cstdlib>

#include "textio/io.h"
#include "textio/number_text.h"

namespace textio {

// The line number comes from the unit's present position, so take the place before another read or
// a backspace moves it. The column stays 0.
LinePlace line_read(int unit, std::string what) {
  return {file_name_of(unit), records_before(unit), std::move(what)};
}

std::string line_fault(const LinePlace& place, std::string_view why) {
  std::string text = place.file;
  if (place.line > 0) text += ", line " + std::to_string(shown_record(place.line));
  // A column lies within a record (kMaxRecordLength characters at most).
  if (place.column > 0) text += ", column " + std::to_string(place.column);
  if (!place.what.empty()) text += ", " + place.what;
  text += ": ";
  text += why;
  return text;
}

void refuse_line(const LinePlace& place, std::string_view why,
                 std::initializer_list<std::string_view> hints, int list_unit,
                 std::string_view stop_text) {
  // The lines must be shown first, because stop_failed throws ProgramStop and nothing after it
  // runs.
  show_refusal(place, why, hints, list_unit);
  stop_failed(stop_text);
}

void show_refusal(const LinePlace& place, std::string_view why,
                  std::initializer_list<std::string_view> hints, int list_unit) {
  const std::string fault = line_fault(place, why);
  write(kConsole, "(/1x,'*** ',a,' ***')", fault);
  for (const std::string_view hint : hints) write(kConsole, "(1x,'*** ',a,' ***')", hint);
  if (list_unit > 0) {
    write(list_unit, "(/t10,'*** ',a,' ***')", fault);
    for (const std::string_view hint : hints) write(list_unit, "(t10,'*** ',a,' ***')", hint);
  }
}

namespace {

// A number beyond `largest` with as many digits as it takes to show it beyond: 1.000001e15
// is "1.000001E+15", not "1.0000E+15".
std::string beyond_text(double value, double largest) {
  std::string shown;
  // Each pass adds a decimal until the text, read back, is itself beyond the limit. For
  // 1.000001e15 against 1e15, 4 and 5 decimals round to the limit and 6 pass it. 16 decimals are
  // 17 significant digits, enough to tell any two doubles apart. The width of digits + 8 holds
  // sign, leading digit, point and a four-character exponent.
  for (int digits = 4; digits <= 16; ++digits) {
    const std::string fmt =
        "(1pe" + std::to_string(digits + 8) + "." + std::to_string(digits) + ")";
    shown = number_text(value, fmt);
    if (std::fabs(std::strtod(shown.c_str(), nullptr)) > largest) break;
  }
  return shown;
}

}  // namespace

std::string unusable_value_text(double value, double largest) {
  // Tested first, since a NaN would never compare beyond `largest`. The caller has already judged
  // the value: a finite one within the limit would still be called too large here.
  if (!std::isfinite(value)) return number_text(value, "(1pe11.4)") + " is not a finite number";
  return beyond_text(value, largest) + " is too large a value (largest magnitude " +
         number_text(largest, "(1pe7.1)") + ")";
}

std::string year_beyond_text(double year, std::int64_t first, std::int64_t last) {
  std::string shown;
  // The bound keeps the cast within long long, where a larger double would be undefined. Only
  // whole years print as integers; 1950.5 takes the exponent form.
  if (std::isfinite(year) && year == std::trunc(year) && std::fabs(year) < 1.0e18)
    shown = std::to_string(static_cast<long long>(year));
  else
    shown = number_text(year, "(1pe11.4)");
  return "year " + shown + " lies beyond the years " + std::to_string(first) + " to " +
         std::to_string(last);
}

void check_written_year(const LinePlace& place, double year, WrittenYears years,
                        std::initializer_list<std::string_view> hints, int list_unit) {
  // Phrased as what passes, so that a NaN, which fails both comparisons, is refused too. With the
  // years of "i4", 9999 returns and 10000 ends the run.
  if (year >= years.first && year <= years.last) return;
  refuse_line(place, year_beyond_text(year, years.first, years.last), hints, list_unit);
}

// The year before is derived as expected - 1, so `expected` must be the previous line's year plus
// one.
std::string year_not_following_text(std::string_view found, std::int64_t expected,
                                    bool or_later) {
  return std::string(found) + " where " + std::to_string(expected) +
         (or_later ? " or a later year" : "") + " was expected (after " +
         std::to_string(expected - 1) + ")";
}

std::string latitude_text(double latitude) {
  return "latitude " + number_text(latitude, "(f0.2)") + " is not within -90..90";
}

std::string quoted_line(std::string_view text) {
  // A long line is quoted by its start.
  constexpr std::size_t kQuoted = 60;
  // Trimmed before it is measured, so trailing blanks alone never bring on the dots. 60 characters
  // are quoted whole, 61 as the first 60 and "...". The cut comes before the quoting, so it cannot
  // split an escape.
  text = trim_blanks(text);
  if (text.size() <= kQuoted) return quoted_text(text, '\'');
  return quoted_text(std::string(text.substr(0, kQuoted)) + "...", '\'');
}

std::string no_number_text(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  // A field of nothing but blanks has no first character, and substr at npos would throw; it is
  // quoted as empty instead.
  field = trim_blanks(first == std::string_view::npos ? std::string_view() : field.substr(first));
  return quoted_text(field, '\'') + " is no number";
}

void note_skipped_line(int unit, const IoResult& failed, SkippedLine& skipped) {
  // Only the first skipped line is kept, and `why` marks the slot as taken, since a reason may
  // stand there without a line number.
  if (!skipped.why.empty()) return;
  // The number is taken before the backspace moves the unit. Reading the line again fetches its
  // text and puts the unit back after it, so the caller can go on with the next line.
  skipped.line = records_before(unit);
  backspace(unit);
  try_read_record(unit, skipped.text);
  skipped.why = failed.message;
}

void refuse_point_count(std::string_view file, std::int64_t points, std::string_view wanted,
                        const SkippedLine& skipped, int list_unit) {
  const LinePlace place{std::string(file)};
  const std::string why =
      "the coordinates file holds " + std::to_string(points) + " points" + std::string(wanted);
  // refuse_line does not return, so what follows deals only with a file that gave no points.
  if (points > 0) refuse_line(place, why, {}, list_unit);
  std::string first;
  // A noted line is quoted with its number; a reason without a line is given for the file alone;
  // with neither, `first` stays empty.
  if (skipped.line > 0) {
    first = line_fault({std::string(file), skipped.line},
                       "skipped " + quoted_line(skipped.text) + ": " + skipped.why);
  } else if (!skipped.why.empty()) {
    first = line_fault(place, skipped.why);
  }
  // An empty hint would still print as a line of bare asterisks, so it is left out of the list.
  if (first.empty()) refuse_line(place, why, {kLongitudeFirst}, list_unit);
  refuse_line(place, why, {first, kLongitudeFirst}, list_unit);
}

}  // namespace textio
