// Readers of the two atlas files: the grid point coordinates and the yearly reconstructions.
#include "gridclip/atlas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "textio/io.h"
#include "textio/refusal.h"
#include "textio/value_limit.h"

namespace gridclip {

namespace {

// A coordinate the arithmetic cannot take (NaN, an infinity, a fill value such as 9.96921e36)
// stops the run, naming the file, the line and the grid point: a NaN was never inside a box,
// and the region's mean longitude of fill values overflowed to Infinity. So does a latitude
// beyond a pole: longitude and latitude swapped, or a column before them.
void refuse_unusable_coordinates(int unit, std::int32_t point, float lon, float lat) {
  for (const float value : {lon, lat}) {
    if (textio::within_data_limit(value)) continue;
    textio::refuse_line(textio::line_read(unit, "grid point " + std::to_string(point)),
                        textio::unusable_value_text(value));
  }
  if (lat < -90.0f || lat > 90.0f)
    textio::refuse_line(textio::line_read(unit, "grid point " + std::to_string(point)),
                        textio::latitude_text(lat), {textio::kLongitudeFirst});
}

}  // namespace

void read_atlas_coordinates(int unit, Atlas& atlas) {
  atlas.lon.clear();
  atlas.lat.clear();
  textio::SkippedLine skipped;
  for (;;) {
    float lon = 0.0f;
    float lat = 0.0f;
    // Spreadsheet cells (TABs) hold one value each: an empty cell or a decimal comma (36,5)
    // stops the run instead of reading as other values.
    const textio::IoResult r =
        textio::try_read_free(unit, {.cells = textio::CellRule::Values}, lon, lat);
    if (r.status == textio::IoStatus::End) break;
    if (r.status == textio::IoStatus::Error) {  // a heading: the next line is read
      textio::note_skipped_line(unit, r, skipped);
      continue;
    }
    if (atlas.n_points() == kMaxGridPoints) {
      textio::write(textio::kConsole,
                    "(/1x,'*** More than ',i5,' grid points in the XY coordinate file ***')",
                    kMaxGridPoints);
      textio::stop_failed(" ");
    }
    refuse_unusable_coordinates(unit, atlas.n_points() + 1, lon, lat);
    atlas.lon.push_back(lon);
    atlas.lat.push_back(lat);
  }
  // Without a grid point no box could ever hold one: the run ends here instead of asking for
  // boxes without end.
  if (atlas.n_points() == 0)
    textio::refuse_point_count(textio::file_name_of(unit), 0, "", skipped);
}

namespace {

// Adds one row to the atlas; more than kMaxAtlasYears rows stop the run with a message.
void add_row(Atlas& atlas, std::span<const float> row) {
  if (atlas.n_years == kMaxAtlasYears) {
    textio::write(textio::kConsole,
                  "(/1x,'*** More than ',i5,' years in the drought reconstruction file ***')",
                  kMaxAtlasYears);
    textio::stop_failed(" ");
  }
  atlas.values.insert(atlas.values.end(), row.begin(), row.end());
  ++atlas.n_years;
}

// The format of a row: the year field, then a value field per grid point.
constexpr std::string_view kRowFormat = "(a5,12000f8.3)";

// The width of a value field and the column before the first one.
constexpr std::size_t kFieldWidth = 8;
constexpr std::size_t kYearWidth = 5;

// The number of value fields a line holds, up to its last non-blank character.
std::int32_t fields_in(std::string_view line) {
  const std::size_t length = textio::trim_blanks(line).size();
  if (length <= kYearWidth) return 0;
  return static_cast<std::int32_t>((length - kYearWidth + kFieldWidth - 1) / kFieldWidth);
}

// A value field left wholly blank, or beyond the end of a short line, holds no value: the
// grid point is missing that year (the read took it as 0.0). The read's values are the year
// field and then the row.
void blank_fields_missing(const textio::ReadNotes& notes, std::span<float> row) {
  for (const textio::BlankField& b : notes.blank_fields) row[b.value - 1] = kAtlasMissing;
}

// A value the arithmetic cannot take (NaN, an infinity, a fill value such as 1e30) stops the
// run, naming the file, the line and the grid point.
void refuse_unusable_values(std::string_view file, std::int64_t line, std::span<const float> row) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (textio::within_data_limit(row[i])) continue;
    textio::refuse_line({std::string(file), line, "grid point " + std::to_string(i + 1)},
                        textio::unusable_value_text(row[i]));
  }
}

// True when each value field of `line` holds one cell, a number or a word without blanks in
// it, standing at the field's end as the atlas writes its values; a heading that begins with
// a year (" 1800 to 1803, ...") does not.
bool one_cell_a_field(std::string_view line) {
  line = textio::trim_blanks(line);
  for (std::size_t at = kYearWidth; at < line.size(); at += kFieldWidth) {
    const std::string_view field = line.substr(at, kFieldWidth);
    const std::size_t first = field.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;
    if (field.find(' ', first) != std::string_view::npos) return false;
  }
  return true;
}

// A data line of `year` (line `line`) whose values do not read ends the run, naming the field
// the read stopped on.
[[noreturn]] void refuse_unread_values(std::string_view file, std::int64_t line, std::int32_t year,
                                       const textio::ReadNotes& notes) {
  std::string why = "the line of year " + std::to_string(year) + " does not read";
  textio::LinePlace place{std::string(file), line};
  if (notes.bad_field && notes.bad_field->value > 0) {
    place.what = "grid point " + std::to_string(notes.bad_field->value);
    place.column = notes.bad_field->column;
    why += ": " + textio::no_number_text(notes.bad_field->text);
  }
  textio::refuse_line(place, why,
                      {"Write a missing value as -99.999 or leave its field blank: a word such as "
                       "NA is no value"});
}

// An atlas without a year, or whose lines hold values for fewer grid points than the
// coordinates file has, stops the run with a message. So does one whose every line holds
// values for more grid points than the coordinates file has (`fewest_fields` is the fewest
// value fields of a line): a coordinates line skipped as a heading (a typing error such as
// 36.0O) gave each later point the values of the column after its own.
void refuse_incomplete_atlas(std::string_view file, const Atlas& atlas,
                             std::int32_t fewest_fields) {
  if (atlas.n_years == 0) {
    textio::write(textio::kConsole,
                  "(/1x,'*** ',a,': no line reads as a year of the atlas, the year in columns "
                  "1-5 and a value every 8 columns after it ***')",
                  file);
    textio::stop_failed(" ");
  }
  if (atlas.n_columns < atlas.n_points()) {
    textio::write(textio::kConsole,
                  "(/1x,'*** ',a,': its lines hold values for ',i0,' grid points, the XY "
                  "coordinate file has ',i0,' ***')",
                  file, atlas.n_columns, atlas.n_points());
    textio::stop_failed(" ");
  }
  if (fewest_fields > atlas.n_points()) {
    textio::write(textio::kConsole,
                  "(/1x,'*** ',a,': every line holds values for ',i0,' or more grid points, "
                  "the XY coordinate file has ',i0,' ***')",
                  file, fewest_fields, atlas.n_points());
    textio::stop_failed(" ");
  }
}

}  // namespace

void read_atlas_reconstructions(int unit, std::string_view file, Atlas& atlas) {
  textio::Text line1(80);
  textio::read(unit, "(a)", line1);  // a title or heading, never data

  const auto n = static_cast<std::size_t>(atlas.n_points());
  std::vector<float> row(n, 0.0f);
  const std::vector<float> missing_row(n, kAtlasMissing);
  atlas.values.clear();
  atlas.n_years = 0;
  atlas.n_columns = 0;
  std::int32_t fewest_fields = 0;
  textio::Text year_field(5);
  std::string line;
  // Each read below takes one line, data or not. The line is read whole first, so that its
  // blank fields can be told from values.
  for (;;) {
    // Values stand in fixed columns: a data line with TABs (they slide digits between the
    // columns) is refused, not read.
    const textio::IoResult got =
        textio::try_read_record(unit, {.cells = textio::CellRule::FixedColumns}, line);
    if (got.status == textio::IoStatus::End) break;
    if (!got.ok()) textio::detail::fatal("READ", unit, got);  // the file itself, not a heading
    // A line without a year and without a value takes no row.
    if (textio::trim_blanks(line).empty()) continue;
    // The line read again in its fields, each checked: a field that holds parts of two numbers
    // (a value wider than its 8 columns shifts the rest of its line) stops the run.
    textio::backspace(unit);
    textio::ReadNotes notes;
    const textio::IoResult r = textio::try_read(
        unit, kRowFormat, {.cells = textio::CellRule::FixedColumns, .notes = &notes}, year_field,
        std::span<float>(row));
    // The year field as "(i5)" reads it: a line whose year does not convert is no data line
    // either; a blank field reads as 0 in the first row and has no year of its own after it.
    std::int32_t year = 0;
    const bool has_year =
        !year_field.is_blank() && textio::read_buffer(year_field.view(), "(i5)", year).ok();
    if (!r.ok()) {
      // A heading or title among the rows, unless it holds a year after the rows before it (in
      // front of the first row: unless its value fields each hold one cell): then it is a data
      // line whose values do not read (a word such as NA), not a year of missing values.
      const bool data_line =
          atlas.n_years > 0 ? year >= atlas.first_year + atlas.n_years : one_cell_a_field(line);
      if (has_year && data_line)
        refuse_unread_values(file, textio::records_before(unit), year, notes);
      continue;
    }
    if (!year_field.is_blank() && !has_year) continue;
    blank_fields_missing(notes, row);
    const std::int64_t record = textio::records_before(unit);
    refuse_unusable_values(file, record, row);
    const std::int32_t fields = fields_in(line);
    atlas.n_columns = std::max(atlas.n_columns, fields);
    fewest_fields = atlas.n_years == 0 ? fields : std::min(fewest_fields, fields);
    if (atlas.n_years == 0) {
      atlas.first_year = year;
    } else if (!year_field.is_blank()) {
      // Each row stands for its own year: years absent from the file (a year that a region
      // file left out) become rows of missing values, so later rows keep their years.
      const std::int32_t next = atlas.first_year + atlas.n_years;
      if (year < next) {
        textio::refuse_line(
            {std::string(file), record},
            textio::year_not_following_text("year " + std::to_string(year) + " found", next, true));
      }
      for (std::int32_t absent = next; absent < year; ++absent) add_row(atlas, missing_row);
    } else {
      // A blank year field takes the year after the row before, which may lie beyond the
      // years the region files can write.
      textio::check_written_year({std::string(file), record, "year field"},
                                 atlas.first_year + atlas.n_years, kAtlasYears,
                                 {"a blank year field stands for the year after the line before",
                                  "gridclip writes a year in five columns in its region files, "
                                  "which hold the years -9999 to 99999"});
    }
    add_row(atlas, row);
  }
  refuse_incomplete_atlas(file, atlas, fewest_fields);
}

}  // namespace gridclip
