// Decade-format lines: the column layouts of a data line and the line kinds.
#include "tavik/input/decade_line.h"

#include <optional>
#include <span>
#include <string_view>

#include "textio/io.h"

namespace tavik {
namespace {

using textio::Text;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Columns first..last (1-based, inclusive) of `line`.
std::string_view columns(const Text& line, std::size_t first, std::size_t last) {
  return line.sub(first - 1, last - 1);
}

bool all_digits(std::string_view s) {
  for (const char c : s)
    if (!is_digit(c)) return false;
  return !s.empty();
}

bool all_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// A year written right-aligned in `field`: blanks, an optional "-", then digits to its end.
std::optional<std::int32_t> right_aligned_year(std::string_view field) {
  std::size_t i = field.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  const bool negative = field[i] == '-';
  if (negative) ++i;
  if (!all_digits(field.substr(i))) return std::nullopt;
  std::int32_t year = 0;
  for (; i < field.size(); ++i) year = year * 10 + (field[i] - '0');
  return negative ? -year : year;
}

LineKind read_ring_widths(const Text& line, DataLine& d) {
  const std::span<std::int32_t> values(d.value);
  if (!textio::read_buffer(line.view(), "(A,T9,I4,10I6)", d.id, d.year, values).ok())
    return LineKind::Text;
  if (line[7] == '-' && all_digits(columns(line, 9, 12))) {
    // A year before -999, written from column 8: the "-" is its sign, not the ID's.
    d.id[7] = ' ';
    d.year = -d.year;
    return LineKind::Data;
  }
  if (line[11] == ' ' && is_digit(line[10])) {
    // A right-aligned year in columns 9-12 never leaves column 12 blank: the year stands in
    // columns 8-11 (7-11 with its sign) and the values follow it from column 12.
    const bool signed_from_7 = line[6] == '-';
    const std::optional<std::int32_t> year =
        right_aligned_year(columns(line, signed_from_7 ? 7 : 8, 11));
    if (!year || !textio::read_buffer(line.view(), "(T12,10I6)", values).ok())
      return LineKind::NoYearField;
    d.id[7] = ' ';
    if (signed_from_7) d.id[6] = ' ';
    d.year = *year;
    return LineKind::Data;
  }
  // A line with a blank year field is a heading (such as a header line that ends in column 8),
  // not a decade of year 0.
  if (all_blank(columns(line, 9, 12))) return LineKind::Text;
  return LineKind::Data;
}

LineKind read_indices(const Text& line, DataLine& d) {
  // Values and sample depths alternate; the depths are read and dropped.
  std::array<std::int32_t, 20> pairs{};
  if (!textio::read_buffer(line.view(), "(A,T7,I4,10(I4,I3))", d.id, d.year,
                           std::span<std::int32_t>(pairs))
           .ok())
    return LineKind::Text;
  if (line[5] == '-' && all_digits(columns(line, 7, 10))) {
    // A year before -999 written from column 6: the "-" is its sign.
    d.id[5] = ' ';
    d.year = -d.year;
  } else if (all_blank(columns(line, 7, 10))) {
    return LineKind::Text;
  }
  d.id[6] = ' ';
  d.id[7] = ' ';
  for (std::size_t f = 0; f < d.value.size(); ++f) d.value[f] = pairs[2 * f];
  return LineKind::Data;
}

}  // namespace

LineKind read_decade_line(const Text& line, TreeRingMode mode, DataLine& d) {
  return mode == TreeRingMode::RingWidths ? read_ring_widths(line, d) : read_indices(line, d);
}

}  // namespace tavik
