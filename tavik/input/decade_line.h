// One line of a decade-format tree-ring file: a data line (ID, year, ten values) in the column
// layout the line is written in, a text line, or a line that reads as numbers but whose year
// or value fields stand in no known layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tavik/input/trrw.h"
#include "textio/text.h"

namespace tavik {

// One decade-format data line: its ID, year and ten value fields, with the first column
// (from 1) of each value field and whether it was blank.
struct DataLine {
  textio::Text id{8};
  std::int32_t year = 0;
  std::array<std::int32_t, 10> value{};
  std::array<bool, 10> blank{};
  std::array<std::size_t, 10> column{};
};

// A numeric field that holds no number right-aligned in its columns: a blank between two
// digits (a value that straddles two fields), or a number that does not end in the field's
// last column (a line shifted by a column).
struct MisplacedField {
  std::size_t first = 0;  // columns of the field, from 1
  std::size_t last = 0;
  std::string text;  // what the field holds
};

enum class LineKind {
  Data,         // `DataLine` filled
  Text,         // a heading, a site name, a line whose year field is blank
  NoYearField,  // the line reads as values, but no year field of a known layout holds its year
  Misplaced,    // the line reads as numbers, but a field of it is not a right-aligned number
};

// Reads `line` (80 characters) as a data line of `mode`. The layout of a ring-width line is
// chosen by where its value fields stand: every field a right-aligned number or blank in six
// columns from column 13, or else from column 12. Values from column 13 follow a year
// right-aligned in columns 9-12 (ID in columns 1-8), a year before -999 from column 8 (ID in
// columns 1-7), or, with column 12 blank, a year ending in column 11: from column 9 (years
// before 1000 after an ID of up to 8 characters), or from column 8 (7 with its sign) after a
// blank that ends the ID. Values from column 12 follow a year in columns 8-11 after an ID of
// up to 7 characters (a "-" in column 7 is its sign). Indices are read with ID in columns 1-6,
// year in 7-10 (a "-" in column 6 before a four-digit year is its sign), each index
// right-aligned in four columns and its sample depth in three. A sign is never part of the ID.
// `misplaced` receives the first field out of place of a Misplaced line.
LineKind read_decade_line(const textio::Text& line, TreeRingMode mode, DataLine& d,
                          MisplacedField& misplaced);

}  // namespace tavik
