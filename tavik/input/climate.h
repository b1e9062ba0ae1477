// climate: the reader of monthly climate data (data kind 3).
#pragma once

#include <vector>

#include "tavik/input/coords.h"
#include "tavik/input/variable_set.h"
#include "tavik/kernel/matrix.h"
#include "textio/text.h"

namespace tavik {

// Asks (or replays) the number of climate datasets in the file open on `data_unit`, reads
// them with `season`, and copies the kept datasets' climate variables into `x` (max_years rows,
// one column per variable: dataset 1's variables first, then dataset 2's, ...). A missing value
// (at or below -99.9) is replaced by the mean of its variable and listed. `n_datasets` gets
// the number of datasets kept (the datasets `heads` names the variables of), `blocks` one
// entry per kept dataset (its variables and its own mask's first position); `coords` row j
// and label j belong to the j-th kept dataset. `work` is not used: the monthly values are
// held sized to the data. `points`: the coordinates file read for the set, which must hold
// one point per dataset read. Only the column layout (orientation "c" or "C") is built.
void climate(Matrix<float>& x, Matrix<float>& work, std::vector<textio::Text>& var_labels,
             int& n_years, int& n_vars, int& n_datasets, int& first_year, int& first_mask_position,
             std::vector<ClimateBlock>& blocks, char orientation, int data_unit, int list_unit,
             int max_years, int max_vars, char replay_flag, MatrixView<float> coords,
             char coord_option, const CoordinatePoints& points = {});

}  // namespace tavik
