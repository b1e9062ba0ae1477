// The variable set record: what a data reader tells the driver about the set it has read.
#pragma once

#include <cstddef>
#include <vector>

#include "textio/text.h"

namespace tavik {

// Data kinds of a variable set (the data-kind menu's codes).
enum DataKind : int {
  kRingWidths = 1,
  kTreeRingIndices = 2,
  kMonthlyClimate = 3,
  kSeriesData = 4,
  kCasewiseData = 5,
};

// Length of one variable label.
inline constexpr std::size_t kLabelLength = 80;
// Length of a typed file name or read format.
inline constexpr std::size_t kNameLength = 40;

// A kept dataset of a monthly climate set: its number of variables and the first selected
// month position of its own climate mask (datasets may be read with masks of their own).
struct ClimateBlock {
  int n_vars = 0;
  int first_mask_position = 0;
};

// One variable set's record, owned by the driver and filled by readit and its readers.
// Row 0 of the set's series matrix holds first_year; columns 0..n_vars-1 are filled.
struct VariableSetRecord {
  int data_kind = 0;
  int first_year = 0;
  int n_years = 0;
  int n_vars = 0;
  int n_climate_datasets = 0;   // monthly climate only: datasets asked for
  int first_mask_position = 0;  // monthly climate only
  // Monthly climate only: the kept datasets in column order, each with its own mask.
  std::vector<ClimateBlock> climate_blocks;
  // One label per variable, kLabelLength characters each; a reader grows the vector to the
  // variables it reads and keeps the labels it does not replace.
  std::vector<textio::Text> var_labels;
};

// Makes `labels` hold at least `n` labels; new ones are blank.
inline void ensure_labels(std::vector<textio::Text>& labels, int n) {
  if (n > static_cast<int>(labels.size())) labels.resize(n, textio::Text(kLabelLength));
}

}  // namespace tavik
