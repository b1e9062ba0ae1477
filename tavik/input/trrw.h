// trrw and datar: the next tree-ring series of a data file in the decade format (ring widths
// or indices) or, when it announces itself so, in the compact format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "textio/text.h"

namespace tavik {

// The two decade-format variants trrw reads.
enum class TreeRingMode {
  RingWidths,  // "MR": ID in columns 1-8, values in hundredths, end marker 999
  Indices,     // "IR": ID in columns 1-6, values in thousandths with sample depths, end 9990+
};

// Text lines (headings, site names) allowed in front of one series.
inline constexpr int kMaxTextLines = 25;
// Most values one series may hold: the room of the scratch column the tree-ring reader has
// always lent (a matrix of 2500 years by 3301 variables).
inline constexpr std::size_t kMaxSeriesValues = std::size_t{2500} * 3301;
// Value count of trrw and datar when the file holds no further series.
inline constexpr int kNoSeries = -999;

// What trrw tells of a series beside its values.
struct SeriesNotes {
  std::int64_t title_record = 0;  // the record of its title line; 0 when it has none
  bool thousandths = false;       // ring widths in 0.001 mm (ended by the -9999 marker)
};

// Reads the next series from the file open on `data_unit`, from where the last call left it.
// Blank lines are passed over, and a line whose year field is blank is a text line. A
// ring-width series ends at its end marker 999, or at -9999, the marker of widths in 0.001 mm,
// whose values are then stored times 0.001 (in the units of the 0.01-mm series). Data lines
// are read in the column layouts of read_decade_line. The run ends (exit status 3) with a
// message that names the file, the line and what is wrong, on the console and on the listing
// `list_unit` when it is above 0, at a line whose numbers stand in no known layout (a field
// that is not one right-aligned number, no year field), and within a series (after its first
// data line, before its end marker) at a data line that is not the next decade of the same
// series (same ID: the next series after a missing end marker, a decade left out, decades out
// of order), at a line that is not a data line, and at a blank value field (decade files have
// no missing-ring code; the fields in front of an index series' first year and those after an
// end marker are not read). A line that ends the values short is refused only when the series
// goes on after it.
// On return `values` holds `count` values, the first for `first_year`; `id` (8 characters) and
// `title` (80 characters, blank when the series has no text line) describe it. The title is
// the first text line, or the second with coordinate source option "2". `counter` goes up by
// one per call (a negative value counts as 0 first). At the end of the file `count` and
// `counter` are -999. More than 25 text lines in front of a series end the run as above,
// followed by "Sbr TRRW:  Over 25 text lines"; a series longer than kMaxSeriesValues ends it
// with a message, and so does a compact value that is not a finite number (also on the listing
// `list_unit` when it is above 0).
// `notes`, when given, receives the notes of the series.
void trrw(textio::Text& id, int& first_year, int& count, std::vector<float>& values, int& counter,
          int data_unit, TreeRingMode mode, textio::Text& title, char coord_option,
          int list_unit = 0, SeriesNotes* notes = nullptr);

// Reads one compact-format series from the current line of `data_unit`: lines up to its header
// (each one that does not begin with "N" and two blanks becomes the title), then the header's
// value count of values under its values format. `count` is -999 when no header is found
// before the end of the file. A values read that fails is reported on the console; the series
// keeps its header's count and first year, its values not read are 0. A value that is not a
// finite number ends the run (see trrw). `title_record`, when given, receives the record of
// the title line.
void datar(textio::Text& title, int& count, std::vector<float>& values, int& first_year,
           int data_unit, int list_unit = 0, std::int64_t* title_record = nullptr);

}  // namespace tavik
