// The formats of monthly climate data lines, the format question of each dataset, and the
// coordinates read from a dataset's header line.
#pragma once

#include <cstddef>
#include <string_view>

#include "tavik/driver/dialogue.h"
#include "textio/text.h"

namespace tavik {

// Length of a typed climate data format.
inline constexpr std::size_t kClimateFormatLength = 20;
// Characters of a data or header line that are read.
inline constexpr std::size_t kClimateLineLength = 300;

// A dataset's format: the menu option ("1" to "4" built in, anything else typed).
struct ClimateFormat {
  textio::Text option{1};
  textio::Text typed{kClimateFormatLength};
  bool built_in() const { return option[0] >= '1' && option[0] <= '4'; }
};

// The format question (console menu, answer log, listing, replay). "h" shows the data preview
// of the file on `data_unit` and the menu again.
ClimateFormat ask_format(const Dialogue& dlg, int list_unit, int data_unit);

// The format that reads `line`: options 1 to 3 read a four-digit year in columns 1-4, or a
// year right-justified in columns 1-5 when column 1 is blank.
std::string_view line_format(const ClimateFormat& format, const textio::Text& line);

// What a line is under its format: a header line (it does not convert), a data line, or a line
// that converts but whose year field is blank (no year to place its values in).
enum class ClimateLine { Header, Data, NoYear };

// Converts a line into its year and twelve monthly values. A monthly field that is blank, or
// lies past the line's end (a line that ends early), is missing (kMissingClimate).
ClimateLine convert_line(const ClimateFormat& format, const textio::Text& line, int& year,
                         float* months);

// Reads the year alone of `line` under its format (the first field the format reads): true when
// it reads, whatever follows it.
bool line_year(const ClimateFormat& format, const textio::Text& line, int& year);

// Reads a header line's longitude and latitude for the coordinate source option ("1" to "3"
// name header layouts). Returns false for the other options (nothing read). A field that does
// not convert is a fatal I/O error.
bool header_coordinates(char coord_option, const textio::Text& line, float& longitude,
                        float& latitude);

}  // namespace tavik
