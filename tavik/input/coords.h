// The coordinate readers: where the longitude and latitude of a variable set come from (none,
// a header layout of the data file, or a coordinates file), one reader per family of data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tavik/kernel/matrix.h"
#include "textio/refusal.h"
#include "textio/text.h"

namespace tavik {

// Unit of a coordinates file while it is read.
inline constexpr int kCoordsUnit = 18;

// The points of a coordinates file read for a variable set: the file's name, the number of
// points (-1 when no coordinates file was read) and the first line skipped.
struct CoordinatePoints {
  std::string file;
  int points = -1;
  textio::SkippedLine first_skipped;
};

// Each reader asks (or replays) the coordinate source, writes its two answer lines and its
// listing lines, and returns the coordinate source option: '0' none, a header-layout digit
// (for the data reader to act on), or the reader's file digit after a coordinates file was
// read. `coords` gets at least max_vars rows and 2 columns (longitude, latitude); point k of
// a coordinates file goes to row k, other rows keep what they held. `file_name` (40
// characters) is blanked, and holds the file name after a file answer. `points` (when given)
// gets the file and its number of points, for check_point_count.
void trcoords(Matrix<float>& coords, textio::Text& file_name, char replay_flag, int max_vars,
              char& option, CoordinatePoints* points = nullptr);
void climcoords(Matrix<float>& coords, textio::Text& file_name, char replay_flag, int max_vars,
                char& option, CoordinatePoints* points = nullptr);
void seriescoords(Matrix<float>& coords, textio::Text& file_name, char replay_flag, int max_vars,
                  char& option, CoordinatePoints* points = nullptr);
void casecoords(Matrix<float>& coords, textio::Text& file_name, char replay_flag, int max_vars,
                char& option, CoordinatePoints* points = nullptr);

// Point k of a coordinates file belongs to variable k of the data file: when a file was read
// (`read.points` not -1) and its points are not as many as the data file's `variables`
// (series, datasets; `what` names them in the plural), the run ends (exit status 3) with a
// message on the console and the listing on `list_unit` (textio::refuse_point_count: a file
// of no point quotes its first line skipped).
void check_point_count(const CoordinatePoints& read, int variables, std::string_view what,
                       int list_unit);

// A latitude beyond the poles, read from record `record` of the file open on `unit`, ends the
// run (textio::refuse_line) naming `what` ("point 3"), with textio::latitude_text and `hint`
// (what to change in the file).
void check_latitude(int unit, std::int64_t record, std::string_view what, float latitude,
                    std::string_view hint, int list_unit);

// Coordinates read from a header line of the data file open on `unit` (record `record`): a
// value that is not usable (non_finite.h) or a latitude outside -90..90 ends the run, naming
// "<what>, header latitude", "<what>, header longitude" or (the latitude) "<what>, header".
void check_header_point(int unit, std::int64_t record, std::string_view what, float longitude,
                        float latitude, int list_unit);

// Reads the points of the coordinates file open on `unit` into rows 0.. of `coords`: free form
// when `format` starts with "*" or a blank, otherwise under the format; a line that does not
// read is skipped. More points than `max_vars` (or than `coords` has rows), a value that is
// not usable (non_finite.h), a latitude outside -90..90 or, under a typed format, a blank
// field (a blank line is no point at 0, 0) end the run with a message on the console and
// `list_unit`. Returns the number of points read. `skipped`, when given, gets the first line
// skipped and why it did not read.
int read_coordinates_file(int unit, const textio::Text& format, MatrixView<float> coords,
                          int max_vars, int list_unit, textio::SkippedLine* skipped = nullptr);

}  // namespace tavik
