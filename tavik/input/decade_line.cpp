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

bool all_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

bool all_digits(std::string_view s) {
  for (const char c : s)
    if (!is_digit(c)) return false;
  return !s.empty();
}

// A numeric field as a fixed-column layout writes it: blank, or blanks, an optional sign and
// digits to its last column (a right-aligned number). Anything else is out of place: a blank
// between two digits (parts of two numbers), or a number followed by blanks (a field shifted).
struct Field {
  enum class Shape { Blank, Number, Misplaced } shape = Shape::Blank;
  std::int32_t value = 0;
};

Field numeric_field(std::string_view f) {
  std::size_t i = f.find_first_not_of(' ');
  if (i == std::string_view::npos) return {};
  const bool negative = f[i] == '-';
  if (f[i] == '-' || f[i] == '+') ++i;
  if (i == f.size()) return {Field::Shape::Misplaced};
  std::int32_t v = 0;
  for (; i < f.size(); ++i) {
    if (!is_digit(f[i])) return {Field::Shape::Misplaced};
    v = v * 10 + (f[i] - '0');
  }
  return {Field::Shape::Number, negative ? -v : v};
}

// A field of columns first..last: its value into `value`, its shape into `blank`; the field
// itself when it is out of place.
std::optional<MisplacedField> take_field(const Text& line, std::size_t first, std::size_t last,
                                         std::int32_t& value, bool& blank) {
  const std::string_view text = columns(line, first, last);
  const Field f = numeric_field(text);
  if (f.shape == Field::Shape::Misplaced) return MisplacedField{first, last, std::string(text)};
  value = f.value;
  blank = f.shape == Field::Shape::Blank;
  return std::nullopt;
}

// The ten ring-width fields of six columns from column `from`; the first out of place, if any.
std::optional<MisplacedField> ring_width_fields(const Text& line, std::size_t from, DataLine& d) {
  for (std::size_t k = 0; k < d.value.size(); ++k) {
    const std::size_t first = from + 6 * k;
    d.column[k] = first;
    if (auto m = take_field(line, first, first + 5, d.value[k], d.blank[k])) return m;
  }
  return std::nullopt;
}

// The year of a line whose values stand from column 13.
LineKind year_before_column_13(const Text& line, DataLine& d) {
  const Field y = numeric_field(columns(line, 9, 12));
  if (line[7] == '-' && all_digits(columns(line, 9, 12))) {
    // A year before -999, written from column 8: the "-" is its sign, not the ID's.
    d.id[7] = ' ';
    d.year = -y.value;
    return LineKind::Data;
  }
  if (y.shape == Field::Shape::Number) {
    d.year = y.value;
    return LineKind::Data;
  }
  if (line[11] != ' ') return LineKind::NoYearField;
  // Column 12 blank: a year before 1000 that ends in column 11 (its "-" in column 8). A digit
  // in column 8 after a blank could begin the year as well as end the ID: no layout says which.
  if (is_digit(line[7]) && line[6] == ' ') return LineKind::NoYearField;
  const bool signed_from_8 = line[7] == '-';
  const Field short_year = numeric_field(columns(line, signed_from_8 ? 8 : 9, 11));
  if (short_year.shape != Field::Shape::Number) return LineKind::NoYearField;
  if (signed_from_8) d.id[7] = ' ';
  d.year = short_year.value;
  return LineKind::Data;
}

// The year of a line whose values stand from column 12: in columns 8-11 (7-11 with its sign).
LineKind year_before_column_12(const Text& line, DataLine& d) {
  const bool signed_from_7 = line[6] == '-';
  const Field y = numeric_field(columns(line, signed_from_7 ? 7 : 8, 11));
  if (y.shape != Field::Shape::Number) return LineKind::NoYearField;
  d.id[7] = ' ';
  if (signed_from_7) d.id[6] = ' ';
  d.year = y.value;
  return LineKind::Data;
}

LineKind read_ring_widths(const Text& line, DataLine& d, MisplacedField& misplaced) {
  const std::span<std::int32_t> values(d.value);
  if (!textio::read_buffer(line.view(), "(A,T9,I4,10I6)", d.id, d.year, values).ok())
    return LineKind::Text;
  // A line with a blank year field is a heading (such as a header line that ends in column 8),
  // not a decade of year 0.
  if (all_blank(columns(line, 9, 12))) return LineKind::Text;
  const std::optional<MisplacedField> standard = ring_width_fields(line, 13, d);
  if (!standard) return year_before_column_13(line, d);
  if (!ring_width_fields(line, 12, d)) return year_before_column_12(line, d);
  misplaced = *standard;
  return LineKind::Misplaced;
}

LineKind read_indices(const Text& line, DataLine& d, MisplacedField& misplaced) {
  // Values and sample depths alternate; the depths are read and dropped.
  std::array<std::int32_t, 20> pairs{};
  if (!textio::read_buffer(line.view(), "(A,T7,I4,10(I4,I3))", d.id, d.year,
                           std::span<std::int32_t>(pairs))
           .ok())
    return LineKind::Text;
  const std::string_view year = columns(line, 7, 10);
  if (line[5] == '-' && all_digits(year)) {
    // A year before -999 written from column 6: the "-" is its sign.
    d.id[5] = ' ';
    d.year = -d.year;
  } else if (all_blank(year)) {
    return LineKind::Text;
  } else if (numeric_field(textio::trim_blanks(year)).shape != Field::Shape::Number) {
    // A blank between two digits: the year straddles its field.
    return LineKind::NoYearField;
  }
  for (std::size_t k = 0; k < d.value.size(); ++k) {
    const std::size_t first = 11 + 7 * k;
    d.column[k] = first;
    if (auto m = take_field(line, first, first + 3, d.value[k], d.blank[k])) {
      misplaced = *m;
      return LineKind::Misplaced;
    }
    std::int32_t depth = 0;
    bool no_depth = false;
    if (auto m = take_field(line, first + 4, first + 6, depth, no_depth)) {
      misplaced = *m;
      return LineKind::Misplaced;
    }
  }
  d.id[6] = ' ';
  d.id[7] = ' ';
  return LineKind::Data;
}

}  // namespace

LineKind read_decade_line(const Text& line, TreeRingMode mode, DataLine& d,
                          MisplacedField& misplaced) {
  d.blank.fill(false);
  return mode == TreeRingMode::RingWidths ? read_ring_widths(line, d, misplaced)
                                          : read_indices(line, d, misplaced);
}

}  // namespace tavik
