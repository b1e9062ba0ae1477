// heads: month labels for the variables of a monthly climate set.
#pragma once

#include <vector>

#include "textio/text.h"

namespace tavik {

// Relabels the first n_vars / n_datasets variables of every dataset with consecutive month
// names from `first_mask_position` on: a flag in column 1 ("c" current, "p" prior, or blank),
// the month name in columns 2-4 and "climate" in columns 6-12. Nothing changes when there is
// no dataset or fewer variables than datasets.
void heads(std::vector<textio::Text>& var_labels, int n_vars, int n_datasets,
           int first_mask_position);

}  // namespace tavik
