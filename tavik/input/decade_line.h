// One line of a decade-format tree-ring file: a data line (ID, year, ten values) in the column
// layout the line is written in, a text line, or a line whose year field cannot be found.
#pragma once

#include <array>
#include <cstdint>

#include "tavik/input/trrw.h"
#include "textio/text.h"

namespace tavik {

// One decade-format data line: its ID, year and ten value fields.
struct DataLine {
  textio::Text id{8};
  std::int32_t year = 0;
  std::array<std::int32_t, 10> value{};
};

enum class LineKind {
  Data,         // `DataLine` filled
  Text,         // a heading, a site name, a line whose year field is blank
  NoYearField,  // the line reads as values, but no year field of a known layout holds its year
};

// Reads `line` (80 characters) as a data line of `mode`. Ring widths are read in the usual layout
// (ID in columns 1-8, year in 9-12, values from 13) and in those the data banks write beside it: a
// year before -999 from column 8 (ID in columns 1-7, year in 8-12), and a year in columns 8-11
// after an ID of up to 7 characters, with the values from column 12 (a "-" in column 7 is its
// sign). Indices are read with ID in columns 1-6, year in 7-10; a "-" in column 6 before a
// four-digit year is its sign. A sign is never part of the ID.
LineKind read_decade_line(const textio::Text& line, TreeRingMode mode, DataLine& d);

}  // namespace tavik
