// readit: the input of one variable set: the data-kind menu, then the coordinate reader and the
// data reader of that kind.
#pragma once

#include "tavik/input/variable_set.h"
#include "tavik/kernel/matrix.h"

namespace tavik {

// Asks (or replays) the data kind of the file open on `data_unit`, runs that kind's coordinate
// reader and data reader, and fills `record`, the series matrix `x` (max_years rows, one
// column per variable read) and `coords` (at least max_vars rows: longitude, latitude).
// `work` is the readers' scratch matrix. The data file stays open where the reader left it.
// A data kind whose reader is not part of this build is refused with a message.
void readit(Matrix<float>& x, Matrix<float>& work, VariableSetRecord& record, char orientation,
            int max_years, int max_vars, int data_unit, int list_unit, char replay_flag,
            Matrix<float>& coords);

}  // namespace tavik
