// heads: month labels for the variables of a monthly climate set.
#pragma once

#include <span>
#include <vector>

#include "tavik/input/variable_set.h"
#include "textio/text.h"

namespace tavik {

// Relabels the variables of each dataset in turn, blocks[d] giving dataset d's number of
// variables and the first selected month position of its own mask: consecutive month names
// from that position on, with a flag in column 1 ("c" current, "p" prior, or blank, by the
// position and the dataset's number of variables), the month name in columns 2-4 and
// "climate" in columns 6-12.
void heads(std::vector<textio::Text>& var_labels, std::span<const ClimateBlock> blocks);

// The same for datasets that share one mask: the first n_vars / n_datasets variables of every
// dataset from `first_mask_position` on. Nothing changes when there is no dataset or fewer
// variables than datasets.
void heads(std::vector<textio::Text>& var_labels, int n_vars, int n_datasets,
           int first_mask_position);

}  // namespace tavik
