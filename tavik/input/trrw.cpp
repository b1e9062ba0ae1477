// trrw and datar: reading one tree-ring series in the decade format or the compact format.
#include "tavik/input/trrw.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "tavik/input/decade_line.h"
#include "tavik/input/non_finite.h"
#include "tavik/input/year_checks.h"
#include "textio/io.h"
#include "textio/number_text.h"
#include "textio/refusal.h"

namespace tavik {
namespace {

using textio::IoStatus;
using textio::kConsole;
using textio::Text;

constexpr std::size_t kLineLength = 80;

[[noreturn]] void too_long(const Text& id) {
  textio::write(kConsole, "(/t5,'*** Series ',a,' has more than ',i7,' values ***'/)", id,
                static_cast<std::int32_t>(kMaxSeriesValues));
  textio::stop_failed(" ");
}

bool is_end_marker(std::int32_t v, TreeRingMode mode) {
  return mode == TreeRingMode::RingWidths ? v == 999 : v >= 9990;
}

// The stop marker of ring widths measured in 0.001 mm: it ends the series as 999 does, and
// tells that its values are thousandths.
constexpr std::int32_t kThousandthsEndMarker = -9999;

// Ends the run early on its data (exit status 3): the console and the listing (when
// `list_unit` is above 0) name the file open on `data_unit`, the line just read, what it holds
// (`what`, empty for nothing) and what is wrong with it (`why`), then say what to change
// (`hint`).
[[noreturn]] void refuse_line(int data_unit, int list_unit, const std::string& what,
                              std::string_view why, std::string_view hint) {
  textio::refuse_line(textio::line_read(data_unit, what), why, {hint}, list_unit);
}

std::string series_name(const Text& id) { return "series " + std::string(id.trimmed()); }

std::string end_marker_text(TreeRingMode mode) {
  return mode == TreeRingMode::RingWidths ? "999" : "9990";
}

// A data line that is not the next decade of series `id` (the ID of the next series after a
// missing end marker, a decade left out, decades out of order) ends the run.
[[noreturn]] void refuse_not_following(int data_unit, int list_unit, TreeRingMode mode,
                                       const Text& id, int expected_year, const DataLine& d) {
  const bool same_id = d.id == id;
  std::string found;
  if (!same_id) found = series_name(d.id) + ", ";
  found += "year " + std::to_string(d.year) + " found";
  const std::string why = textio::year_not_following_text(found, expected_year);
  if (same_id)
    refuse_line(data_unit, list_unit, series_name(id), why,
                "Each data line must hold the next decade of its series: a line is missing or "
                "out of order");
  refuse_line(data_unit, list_unit, series_name(id), why,
              "Each series must end with its end marker (" + end_marker_text(mode) +
                  ") before the next one begins");
}

// A line whose numbers stand in no column layout of the decade format ends the run.
[[noreturn]] void refuse_misplaced(int data_unit, int list_unit, TreeRingMode mode,
                                   const MisplacedField& m) {
  textio::LinePlace place = textio::line_read(data_unit);
  place.column = m.first;
  textio::refuse_line(place,
                      "the field of columns " + std::to_string(m.first) + "-" +
                          std::to_string(m.last) + " holds " + textio::quoted_text(m.text, '\'') +
                          ", not one number right-aligned in it",
                      {mode == TreeRingMode::RingWidths
                           ? "Each ring width stands right-aligned in its 6 columns from column "
                             "13 (from column 12 after a year in columns 8-11)"
                           : "Each index stands right-aligned in its 4 columns and its sample "
                             "depth in the next 3, from column 11"},
                      list_unit);
}

// A blank value field of series `id` (year `year`, column `column` of line `line`) ends the
// run: a blank is no ring of 0 mm.
[[noreturn]] void refuse_blank(int data_unit, int list_unit, TreeRingMode mode, std::int64_t line,
                               std::size_t column, const Text& id, int year) {
  const textio::LinePlace place{textio::file_name_of(data_unit), line, series_name(id), column};
  const std::string hint =
      "Decade files have no missing-ring code: every year of a series up to "
      "its end marker (" +
      end_marker_text(mode) + ") needs its value";
  textio::refuse_line(place, "the value of year " + std::to_string(year) + " is blank", {hint},
                      list_unit);
}

// Position of a year within its decade, 0 to 9 (year -3 is position 7 of the decade -10..-1).
int decade_position(int year) { return ((year % 10) + 10) % 10; }

}  // namespace

void trrw(Text& id, int& first_year, int& count, std::vector<float>& values, int& counter,
          int data_unit, TreeRingMode mode, Text& title, char coord_option, int list_unit,
          SeriesNotes* notes) {
  SeriesNotes own_notes;
  SeriesNotes& n = notes != nullptr ? *notes : own_notes;
  n = SeriesNotes{};
  title.fill_blank();
  count = 0;
  values.clear();
  if (counter < 0) counter = 0;
  ++counter;
  const int title_line = coord_option == '2' ? 2 : 1;
  const bool ring_widths = mode == TreeRingMode::RingWidths;
  const float scale = ring_widths ? 0.01f : 0.001f;
  // Ring widths as read, for a series that its -9999 marker shows to be in 0.001 mm.
  std::vector<std::int32_t> widths;
  int text_lines = 0;
  bool first_data_line = true;
  int next_year = 0;  // the year of the series' next data line
  // The first blank value field of a line that ends the series' values short without its end
  // marker: harmless when the file ends there (the series is dropped), refused when the series
  // goes on.
  struct ShortLine {
    std::int64_t line = 0;
    std::size_t column = 0;
    int year = 0;
  };
  std::optional<ShortLine> short_line;
  Text line(kLineLength);
  DataLine d;
  MisplacedField misplaced;
  for (;;) {
    line.fill_blank();
    if (!textio::try_read(data_unit, "(A80)", line).ok()) {
      // A series that the file ends before its end marker would vanish without a word.
      if (count > 0)
        textio::write(kConsole,
                      "(/t5,'*** Series ',a,': end of file before its end marker, ',i7,"
                      "' values dropped ***'/)",
                      id, count);
      count = kNoSeries;
      counter = kNoSeries;
      return;
    }
    // Blank lines are no data: not in front of a series (after the end marker of the one
    // before), nor within one, where a line left blank would otherwise be a decade of zeros.
    if (line.is_blank()) continue;
    if (count == 0 && line[kLineLength - 1] == '#') {
      // A compact series: datar reads it from this line on.
      textio::backspace(data_unit);
      datar(line, count, values, first_year, data_unit, list_unit, &n.title_record);
      id = line.sub(0, 7);
      title = line.view();
      return;
    }
    const LineKind kind = read_decade_line(line, mode, d, misplaced);
    if (kind == LineKind::Misplaced) refuse_misplaced(data_unit, list_unit, mode, misplaced);
    if (kind == LineKind::NoYearField)
      refuse_line(data_unit, list_unit, "", "no year field found before its values",
                  ring_widths
                      ? "Write the year right-aligned in columns 9-12 (before -999: in columns "
                        "8-12)"
                      : "Write the year right-aligned in columns 7-10 (before -999: in columns "
                        "6-10)");
    if (kind == LineKind::Text) {
      // Title lines stand in front of a series: within one, a line that does not read as data
      // is a corrupt data line or the next series' header after a missing end marker.
      if (!first_data_line)
        refuse_line(data_unit, list_unit, series_name(id),
                    "a line that is not a data line stands before the series' end marker",
                    "Mend the line, or end the series before it with its end marker (" +
                        end_marker_text(mode) + ")");
      ++text_lines;
      if (text_lines == title_line) {
        title = line.view();
        n.title_record = textio::records_before(data_unit);
      }
      if (text_lines > kMaxTextLines)
        textio::refuse_line(
            textio::line_read(data_unit),
            "over 25 lines in front of a series do not read as data lines of the decade format",
            {ring_widths ? "A ring-width data line holds the series ID in columns 1-8, the year "
                           "in columns 9-12 and the widths from column 13"
                         : "An index data line holds the series ID in columns 1-6, the year in "
                           "columns 7-10 and the indices from column 11"},
            list_unit, "Sbr TRRW:  Over 25 text lines");
      continue;
    }
    // The first data line gives the ID and first year and holds only the years from the
    // first year to the end of its decade; every later line holds the next decade of the
    // same series.
    std::size_t from = 0;
    std::size_t to = d.value.size();
    int year_of_field_0 = d.year;  // the year of the line's field 1
    if (first_data_line) {
      first_data_line = false;
      id = d.id.view();
      first_year = d.year;
      const int p = decade_position(d.year);
      if (mode == TreeRingMode::RingWidths) {
        to -= static_cast<std::size_t>(p);
      } else {
        from = static_cast<std::size_t>(p);
        year_of_field_0 = d.year - p;
      }
      next_year = d.year - p + 10;
    } else {
      if (d.id != id || d.year != next_year)
        refuse_not_following(data_unit, list_unit, mode, id, next_year, d);
      if (short_line)
        refuse_blank(data_unit, list_unit, mode, short_line->line, short_line->column, id,
                     short_line->year);
      next_year += 10;
    }
    // A later line's year is the series' years so far plus its decades: checking every line
    // bounds every year of the series' values.
    check_written_year(textio::line_read(data_unit, series_name(id)), d.year, list_unit);
    std::optional<std::size_t> blank;  // the line's first blank value field
    for (std::size_t f = from; f < to; ++f) {
      if (d.blank[f]) {
        if (!blank) blank = f;
        continue;
      }
      // A value after a blank field: a ring left blank within the line.
      if (blank)
        refuse_blank(data_unit, list_unit, mode, textio::records_before(data_unit),
                     d.column[*blank], id, year_of_field_0 + static_cast<int>(*blank));
      if (is_end_marker(d.value[f], mode)) return;
      if (ring_widths && d.value[f] == kThousandthsEndMarker) {
        // Stored in the units of the 0.01-mm series: the factor is ten times smaller.
        for (std::size_t i = 0; i < widths.size(); ++i)
          values[i] = static_cast<float>(widths[i]) * 0.001f;
        n.thousandths = true;
        return;
      }
      if (values.size() >= kMaxSeriesValues) too_long(id);
      values.push_back(static_cast<float>(d.value[f]) * scale);
      if (ring_widths) widths.push_back(d.value[f]);
      ++count;
    }
    if (blank)
      short_line = ShortLine{textio::records_before(data_unit), d.column[*blank],
                             year_of_field_0 + static_cast<int>(*blank)};
  }
}

void datar(Text& title, int& count, std::vector<float>& values, int& first_year, int data_unit,
           int list_unit, std::int64_t* title_record) {
  Text line(kLineLength);
  for (;;) {
    line.fill_blank();
    if (!textio::try_read(data_unit, "(A)", line).ok()) {
      count = kNoSeries;
      return;
    }
    if (line.sub(0, 2) != "N  ") {
      title = line.view();
      if (title_record != nullptr) *title_record = textio::records_before(data_unit);
    }
    std::int32_t n = 0;
    std::int32_t year = 0;
    Text format(8);
    const textio::IoResult h =
        textio::read_buffer(line.view(), "(2(2X,I8),T23,A)", n, year, format);
    if (h.status == IoStatus::End) {
      count = kNoSeries;
      return;
    }
    if (!h.ok()) continue;
    if (format.view().find('(') == std::string_view::npos ||
        format.view().find(')') == std::string_view::npos)
      continue;

    count = n;
    first_year = year;
    values.clear();
    if (n <= 0) return;
    if (static_cast<std::size_t>(n) > kMaxSeriesValues) too_long(Text(8, title.sub(0, 7)));
    // The header gives the years of the series' values: the first and the last must be years
    // tavik writes.
    const std::string name = "series " + std::string(textio::trim_blanks(title.sub(0, 7)));
    const textio::LinePlace header = textio::line_read(data_unit, name);
    check_written_year(header, year, list_unit);
    check_written_year(header, static_cast<double>(year) + n - 1, list_unit);
    // Values that a failing read does not reach stay 0 rather than undefined.
    values.assign(static_cast<std::size_t>(n), 0.0f);
    textio::ReadNotes notes;
    const textio::IoResult r = textio::try_read(
        data_unit, format.trimmed(), {.cells = textio::CellRule::Values, .notes = &notes},
        std::span<float>(values));
    check_read_values(
        data_unit, notes, values, [&](std::size_t) { return name; }, list_unit);
    if (r.status == IoStatus::End)
      textio::write(kConsole, "('>> Sbr DATAR:  Unexpected end reading data')");
    else if (r.status == IoStatus::Error)
      textio::write(kConsole, "('>> Sbr DATAR:  Error reading data')");
    return;
  }
}

}  // namespace tavik
