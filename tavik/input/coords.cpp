// The coordinate readers (trcoords, climcoords, seriescoords, casecoords) and the reading of a
// coordinates file: one design, driven by each reader's texts.
#include "tavik/input/coords.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tavik/driver/dialogue.h"
#include "tavik/input/blank.h"
#include "tavik/input/coord_texts.h"
#include "tavik/input/non_finite.h"
#include "tavik/input/typed_format.h"
#include "tavik/input/variable_set.h"
#include "textio/io.h"
#include "textio/refusal.h"

namespace tavik {
namespace {

using textio::kConsole;
using textio::Text;

// Makes `coords` hold at least max_vars rows and 2 columns, keeping what it held.
void ensure_coords(Matrix<float>& coords, int max_vars) {
  // A matrix that is already large enough is left untouched, so rows from an earlier call survive.
  if (coords.rows() >= max_vars && coords.cols() >= 2) return;
  // The row count never shrinks: 10 rows with max_vars 50 become 50, and rows 10 to 49 start at
  // zero.
  Matrix<float> grown(std::max(coords.rows(), max_vars), 2, 0.0f);
  for (int j = 0; j < std::min(coords.cols(), 2); ++j)
    for (int i = 0; i < coords.rows(); ++i) grown(i, j) = coords(i, j);
  coords = std::move(grown);
}

// Null means that the digit is not merely noted, which sends both callers on to the coordinates
// file. The search stops at n_options because the remaining entries of the array are not in use.
const CoordOptionTexts* noted_option(const CoordTexts& t, char digit) {
  for (int k = 0; k < t.n_options; ++k)
    if (t.options[k].digit == digit) return &t.options[k];
  return nullptr;
}

// Only the first character decides, so an empty answer counts as free form just as "*" does, and a
// typed format must not start with a blank.
bool free_form(const Text& format) { return format[0] == '*' || format[0] == ' '; }

// The typed menu answer: '/' stops, a blank is '0'; a digit beyond the menu, or an answer that
// is not a digit (a letter or "-" typed by mistake), shows the menu again.
char menu_answer(const CoordTexts& t) {
  const Question q{
      .before = "(/1x,'Longitude/Latitude data to read?')", .prompt = t.menu, .offers = kStop};
  Text answer(1);
  for (;;) {
    ask_console(q, answer);
    if (answer.is_blank()) answer = "0";
    int code = 0;
    // A character that does not convert as a one-digit integer leads back to the question instead
    // of ending the run.
    if (!textio::read_buffer(answer.view(), "(i1)", code).ok()) continue;
    // The file digit is the last option of the menu, so it is also the upper limit: with file
    // digit '3' the answers 0 to 3 pass and 4 asks again.
    if (code >= 0 && code <= t.file_digit - '0') return answer[0];
  }
}

// Both routes write two answer lines, option and format line or file name and format, because
// replay reads two records for this question. A change in their number or order would put replay
// out of step with the log.
char interactive(const Dialogue& dlg, const CoordTexts& t, Matrix<float>& coords, Text& file_name,
                 int max_vars, CoordinatePoints& points) {
  const char option = menu_answer(t);
  const Text digit(1, std::string_view(&option, 1));
  // A noted option leaves `coords`, `file_name` and `points` as they were, so the number of points
  // stays -1.
  if (const CoordOptionTexts* o = noted_option(t, option)) {
    dlg.log(o->answer, digit);
    dlg.list(o->listing, digit);
    dlg.log(o->format_answer);
    dlg.list(o->format_listing);
    return option;
  }

  // The coordinates file: asked until one opens, the reason shown before it is asked again.
  for (;;) {
    ask_console({.prompt = t.name_prompt, .buffer = kNameLength, .offers = kNone}, file_name);
    const textio::IoResult opened =
        textio::try_open(kCoordsUnit, file_name.trimmed(), textio::OpenStatus::Old);
    if (opened.ok()) break;
    say_not_opened(opened);
  }
  textio::write(kConsole, t.opened, file_name);
  // The name is logged only after the file has opened, so names that failed do not reach the
  // answer log.
  dlg.log(t.file_answer, file_name);
  dlg.list(t.file_listing, file_name);

  Text format(kNameLength);
  ask_console({.prompt = "(/1x,'Data read format (* or <RET> = free form)',t45,'==> ',$)",
               .buffer = kNameLength,
               .offers = kNone},
              format);
  // This choice selects the texts only. read_coordinates_file decides again from the first
  // character, so a typed "*" is read in free form as well.
  const bool typed = format.sub(0, 3).find_first_not_of(' ') != std::string_view::npos;
  if (!typed) {
    format = "*";
    const Text star(1, "*");
    dlg.log(t.free_answer, star);
    dlg.list(t.free_listing, star);
  } else {
    dlg.log(t.typed_answer, format);
    dlg.list(t.typed_listing, format);
  }
  const int count = read_coordinates_file(kCoordsUnit, format, coords.view(), max_vars, kListUnit,
                                          &points.first_skipped);
  // Set only after a file was read, even when the count is 0; check_point_count tells that apart
  // from -1, no file.
  points.points = count;
  textio::write(kConsole, typed ? t.typed_count : t.free_count, count);
  textio::close(kCoordsUnit);
  return option;
}

// Takes both kinds of answer from the same field, which starts in column 35: a file name begins at
// once, while an option digit has blanks before it and stands in the fourth character, column 38.
char replay(const Dialogue& dlg, const CoordTexts& t, Matrix<float>& coords, Text& file_name,
            int max_vars, CoordinatePoints& points) {
  dlg.replay_read_fitting("(t35,a)", file_name);
  const bool lead_blank = file_name.sub(0, 2).find_first_not_of(' ') == std::string_view::npos;
  char option = lead_blank ? file_name[3] : 'f';
  // A blank answer means '0' here too, as in menu_answer.
  if (option == ' ') option = '0';
  if (const CoordOptionTexts* o = lead_blank ? noted_option(t, option) : nullptr) {
    const Text digit(1, std::string_view(&option, 1));
    textio::write(kConsole, o->replay_console, digit);
    dlg.list(o->replay_listing, digit);
    dlg.list(o->replay_format_listing);
    Text ignored(kNameLength);
    // The second answer line holds nothing needed for a noted option, but it must be consumed, or
    // the next question would replay from the wrong record.
    dlg.replay_read("(t35,a)", ignored);
    // The field held the option digit, not a name; callers expect a blank name when no file was
    // read.
    blank(file_name);
    return option;
  }

  // Nobody can be asked for another name during a replay, so a file that does not open ends the
  // run, where the interactive route asks again.
  if (!textio::try_open(kCoordsUnit, file_name.trimmed(), textio::OpenStatus::Old).ok()) {
    textio::write(kConsole, t.open_error, file_name);
    textio::stop_failed(" ");
  }
  textio::write(kConsole, t.replay_file_console, file_name);
  dlg.list(t.replay_file_listing, file_name);

  Text format(kNameLength);
  dlg.replay_read_fitting("(t35,a)", format);
  if (format.sub(0, 2).find_first_not_of(' ') == std::string_view::npos) {
    const Text first(1, format.sub(0, 0));
    textio::write(kConsole, t.replay_free_console, first);
    dlg.list(t.replay_free_listing, first);
  } else {
    textio::write(kConsole, t.replay_typed_console, format);
    dlg.list(t.replay_typed_listing, format);
  }
  const int count = read_coordinates_file(kCoordsUnit, format, coords.view(), max_vars, kListUnit,
                                          &points.first_skipped);
  points.points = count;
  textio::write(kConsole, t.replay_count, count);
  textio::close(kCoordsUnit);
  // `option` holds only the placeholder 'f' after a file name, so the digit is taken from the
  // reader's texts.
  return t.file_digit;
}

void coordinate_reader(const CoordTexts& t, Matrix<float>& coords, Text& file_name,
                       char replay_flag, int max_vars, char& option, CoordinatePoints* read) {
  // The matrix must have its full size before either route runs, because they pass a view of it to
  // read_coordinates_file, which cannot enlarge it.
  ensure_coords(coords, max_vars);
  blank(file_name);
  option = ' ';
  const Dialogue dlg(replay_flag);
  CoordinatePoints points;
  option = dlg.replay() ? replay(dlg, t, coords, file_name, max_vars, points)
                        : interactive(dlg, t, coords, file_name, max_vars, points);
  // For a noted option the name is blank by now, so the file recorded is empty and the number of
  // points is still -1.
  points.file = file_name.trimmed();
  if (read != nullptr) *read = std::move(points);
}

// The largest magnitude of a latitude.
constexpr float kMaxLatitude = 90.0f;

}  // namespace

int read_coordinates_file(int unit, const Text& format, MatrixView<float> coords, int max_vars,
                          int list_unit, textio::SkippedLine* skipped) {
  const bool free = free_form(format);
  // No line reads under a format that takes no value, and such a read does not pass over the
  // line it fails on: every line counts as unreadable, and none is tried.
  if (!free && !format_takes_values(format.trimmed())) {
    if (skipped != nullptr) *skipped = {0, {}, "the read format takes no value"};
    // Going on would never end: the loop below continues after an error, and the same line would
    // fail again each time.
    return 0;
  }
  // The smaller limit counts: max_vars 50 on a view with 40 rows gives 40. With fewer than two
  // columns it is 0, so the first point read already ends the run.
  const int capacity = std::min(max_vars, coords.cols() >= 2 ? coords.ld() : 0);
  int count = 0;
  float lon = 0.0f;
  float lat = 0.0f;
  for (;;) {
    textio::ReadNotes notes;
    const textio::IoResult r =
        free ? textio::try_read_free(unit, {.cells = textio::CellRule::Values, .notes = &notes},
                                     lon, lat)
             : textio::try_read(unit, format.trimmed(),
                                {.cells = textio::CellRule::Values,
                                 .free_form = "* or RETURN at \"Data read format\"",
                                 .notes = &notes},
                                lon, lat);
    if (r.status == textio::IoStatus::End) break;
    if (r.status == textio::IoStatus::Error) {
      // The first line skipped, for the message of a file in which no line reads.
      if (skipped != nullptr) textio::note_skipped_line(unit, r, *skipped);
      // A skipped line takes no row: after one title line, the first point still goes to row 0 and
      // is called point 1.
      continue;
    }
    // Messages count points from 1, and `count` is raised only after the checks: with two points
    // stored, field 1 is named "point 3 (latitude)".
    const auto name = [count](std::size_t k) {
      return "point " + std::to_string(count + 1) + (k == 0 ? " (longitude)" : " (latitude)");
    };
    // Blank fields are refused before the values are looked at, since a blank that reads as zero
    // would pass as a real coordinate.
    refuse_blank_fields(unit, notes, name, list_unit);
    const float point[2] = {lon, lat};
    check_read_values(unit, notes, point, name, list_unit);
    // Latitude and longitude swapped, or a column in front of the longitude (an ID), put a
    // value beyond the poles where the latitude stands.
    check_latitude(unit, textio::records_before(unit), "point " + std::to_string(count + 1), lat,
                   textio::kLongitudeFirst, list_unit);
    // Tested only once another point has been read, so a file with exactly `capacity` points
    // reaches its end normally and the next point is the one refused.
    if (count >= capacity) {
      // The array has room for max_vars points only.
      textio::write(kConsole, "(/t5,'*** Too many coordinates in file (>',i5,' points) ***'/)",
                    capacity);
      textio::write(list_unit, "(/t10,'*** Too many coordinates in file (>',i5,' points) ***'/)",
                    capacity);
      textio::close(unit);
      textio::stop_failed(" ");
    }
    coords(count, 0) = lon;
    coords(count, 1) = lat;
    ++count;
  }
  return count;
}

// The poles themselves pass: -90 and 90 are accepted, 90.5 ends the run, and so does an infinite
// value.
void check_latitude(int unit, std::int64_t record, std::string_view what, float latitude,
                    std::string_view hint, int list_unit) {
  // NaN is left to the checks of usable values.
  if (std::isnan(latitude) || std::fabs(latitude) <= kMaxLatitude) return;
  textio::refuse_line({textio::file_name_of(unit), record, std::string(what)},
                      textio::latitude_text(latitude), {hint}, list_unit);
}

// The order matters: check_latitude lets NaN through, so the latitude must first be found usable.
// The longitude is tested for a usable value only, without a range.
void check_header_point(int unit, std::int64_t record, std::string_view what, float longitude,
                        float latitude, int list_unit) {
  // The header layouts hold the latitude before the longitude.
  if (!usable_value(latitude))
    refuse_non_finite(unit, record, std::string(what) + ", header latitude", latitude, list_unit);
  // A header layout other than the file's reads other columns as the latitude.
  check_latitude(unit, record, std::string(what) + ", header", latitude,
                 "the coordinate source must name the header layout the file uses", list_unit);
  if (!usable_value(longitude))
    refuse_non_finite(unit, record, std::string(what) + ", header longitude", longitude, list_unit);
}

// The four readers differ only in the texts they pass. The file digit comes from those texts, so
// the returned option has to be interpreted by the menu of the same reader.
void trcoords(Matrix<float>& coords, Text& file_name, char replay_flag, int max_vars, char& option,
              CoordinatePoints* points) {
  coordinate_reader(kTreeRingCoordTexts, coords, file_name, replay_flag, max_vars, option, points);
}

void climcoords(Matrix<float>& coords, Text& file_name, char replay_flag, int max_vars,
                char& option, CoordinatePoints* points) {
  coordinate_reader(kClimateCoordTexts, coords, file_name, replay_flag, max_vars, option, points);
}

void seriescoords(Matrix<float>& coords, Text& file_name, char replay_flag, int max_vars,
                  char& option, CoordinatePoints* points) {
  coordinate_reader(kSeriesCoordTexts, coords, file_name, replay_flag, max_vars, option, points);
}

void casecoords(Matrix<float>& coords, Text& file_name, char replay_flag, int max_vars,
                char& option, CoordinatePoints* points) {
  coordinate_reader(kCasewiseCoordTexts, coords, file_name, replay_flag, max_vars, option, points);
}

void check_point_count(const CoordinatePoints& read, int variables, std::string_view what,
                       int list_unit) {
  // A file that gave 0 points is not exempt, only -1 is: 0 or 12 points for 10 variables are both
  // refused, because points and variables are matched by position.
  if (read.points < 0 || read.points == variables) return;
  textio::refuse_point_count(read.file, read.points,
                             " for " + std::to_string(variables) + " " + std::string(what) +
                                 ": it must hold one point for each",
                             read.first_skipped, list_unit);
}

}  // namespace tavik
