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

// Converts the line just read from `unit` (its text `line`) into its year and twelve monthly
// values: the unit steps back and reads it again under its format as a data read, so that its
// fields are checked (the cells of a line with TABs or commas, each value whole in one field):
// a line that the format would read wrong ends the run. A monthly field that is blank, or lies
// past the line's end (a line that ends early), is missing (kMissingClimate). A format that
// reads more than one line reads no data line. The unit stands after the line again.
ClimateLine read_line(int unit, const ClimateFormat& format, const textio::Text& line, int& year,
                      float* months);

// Reads the year alone of `line` under its format (the first field the format reads): true when
// it reads, whatever follows it.
bool line_year(const ClimateFormat& format, const textio::Text& line, int& year);

// True when `line`, a line that does not convert under its format, has the shape of a data
// line of `year`: its year field holds `year` and each of its twelve monthly fields one cell (a
// number or a word, without blanks), with nothing between the fields. Such a line is a data
// line whose values do not read (a word such as NA or M for a missing month); a title with a
// year in front ("1950-2000 Station X", "1949 Bern") is not.
bool data_line_shape(const ClimateFormat& format, const textio::Text& line, int year);

// Reads a header line's longitude and latitude for the coordinate source option ("1" to "3"
// name header layouts). Returns false for the other options (nothing read). A field that does
// not convert is a fatal I/O error.
bool header_coordinates(char coord_option, const textio::Text& line, float& longitude,
                        float& latitude);

}  // namespace tavik
