// The coordinate readers: where the longitude and latitude of a variable set come from (none,
// a header layout of the data file, or a coordinates file), one reader per family of data.
#pragma once

#include "tavik/kernel/matrix.h"
#include "textio/text.h"

namespace tavik {

// Unit of a coordinates file while it is read.
inline constexpr int kCoordsUnit = 18;

// Each reader asks (or replays) the coordinate source, writes its two answer lines and its
// listing lines, and returns the coordinate source option: '0' none, a header-layout digit
// (for the data reader to act on), or the reader's file digit after a coordinates file was
// read. `coords` gets at least max_vars rows and 2 columns (longitude, latitude); point k of
// a coordinates file goes to row k, other rows keep what they held. `file_name` (40
// characters) is blanked, and holds the file name after a file answer.
void trcoords(Matrix<float>& coords, textio::Text& file_name, char replay_flag, int max_vars,
              char& option);
void climcoords(Matrix<float>& coords, textio::Text& file_name, char replay_flag, int max_vars,
                char& option);
void seriescoords(Matrix<float>& coords, textio::Text& file_name, char replay_flag, int max_vars,
                  char& option);
void casecoords(Matrix<float>& coords, textio::Text& file_name, char replay_flag, int max_vars,
                char& option);

// Reads the points of the coordinates file open on `unit` into rows 0.. of `coords`: free form
// when `format` starts with "*" or a blank, otherwise under the format; a line that does not
// read is skipped. More points than `max_vars` (or than `coords` has rows), or a value that is
// not a finite number, end the run with a message on the console and `list_unit`. Returns the
// number of points read.
int read_coordinates_file(int unit, const textio::Text& format, MatrixView<float> coords,
                          int max_vars, int list_unit);

}  // namespace tavik
