// climate: the reader of monthly climate data (data kind 3).
#pragma once

#include <vector>

#include "tavik/input/variable_set.h"
#include "tavik/kernel/matrix.h"
#include "textio/text.h"

namespace tavik {

// Asks (or replays) the number of climate datasets in the file open on `data_unit`, reads
// them with `season`, and copies the kept datasets' climate variables into `x` (max_years rows,
// one column per variable: dataset 1's variables first, then dataset 2's, ...). A missing value
// (at or below -99.9) is replaced by the mean of its variable and listed. `n_datasets` gets
// the number of datasets kept (the datasets `heads` names the variables of), `blocks` one
// entry per kept dataset (its variables and its own mask's first position); label j belongs
// to the j-th kept dataset, and row v of `coords` (longitude, latitude) to column v: every
// variable of a dataset carries its dataset's point. `work` is not used: the monthly values
// are held sized to the data. Only the column layout (orientation "c" or "C") is built.
// Returns the number of datasets read, each of which a coordinates file holds one point for.
int climate(Matrix<float>& x, Matrix<float>& work, std::vector<textio::Text>& var_labels,
            int& n_years, int& n_vars, int& n_datasets, int& first_year, int& first_mask_position,
            std::vector<ClimateBlock>& blocks, char orientation, int data_unit, int list_unit,
            int max_years, int max_vars, char replay_flag, MatrixView<float> coords,
            char coord_option);

}  // namespace tavik
