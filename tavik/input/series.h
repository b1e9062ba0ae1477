// series: the reader of data stored by series (one series after another, each under a typed
// read format, with its years given in the dialogue).
#pragma once

#include <vector>

#include "tavik/kernel/matrix.h"
#include "textio/text.h"

namespace tavik {

// Reads the series of the open file on `data_unit` into `x` (resized to max_years rows and one
// column per series), asks or replays the common period and keeps the series that cover it,
// packed to the left: on return columns 0..n_vars-1 hold the kept series for the years
// first_year..first_year+n_years-1, each with its label in `var_labels` (80 characters; a
// series without a title line keeps the label it had) and its row of `coords` (longitude,
// latitude: the k-th point of the coordinates file belongs to the k-th series of the file).
// A blank field where a value stands, a series' last line holding more values than its years,
// and lines of values after the last series end the run with a message naming the file and
// its line. Only the column layout (orientation "c" or "C") is built. Returns the number of
// series of the file, each of which a coordinates file holds one point for.
int series(Matrix<float>& x, int& n_years, int& n_vars, int& first_year,
            std::vector<textio::Text>& var_labels, char orientation, int data_unit, int list_unit,
           int max_years, int max_vars, char replay_flag, MatrixView<float> coords);

}  // namespace tavik
