// heads: month labels ("cMay climate", "pDec climate") for monthly climate variables.
#include "tavik/input/heads.h"

#include <array>
#include <string_view>

#include "tavik/input/variable_set.h"

namespace tavik {
namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "c" for a month of the mask's first calendar year when a dataset has 12 variables or fewer,
// "p" (prior year) for it when there are more; "c" for later months when there are more than
// 12, blank otherwise.
char flag(int position, int per_dataset) {
  if (position <= 12) return per_dataset <= 12 ? 'c' : 'p';
  return per_dataset > 12 ? 'c' : ' ';
}

}  // namespace

void heads(std::vector<textio::Text>& var_labels, std::span<const ClimateBlock> blocks) {
  int column = 0;
  for (const ClimateBlock& b : blocks) {
    ensure_labels(var_labels, column + b.n_vars);
    for (int v = 1; v <= b.n_vars; ++v, ++column) {
      const int position = b.first_mask_position + v - 1;
      std::string label(kLabelLength, ' ');
      label[0] = flag(position, b.n_vars);
      // Positions past the five years of a mask keep cycling through the month names.
      const int month = ((position - 1) % 12 + 12) % 12;
      label.replace(1, 3, kMonthNames[month]);
      label.replace(5, 7, "climate");
      var_labels[column] = label;
    }
  }
}

void heads(std::vector<textio::Text>& var_labels, int n_vars, int n_datasets,
           int first_mask_position) {
  if (n_datasets <= 0) return;
  const int per_dataset = n_vars / n_datasets;
  if (per_dataset == 0) return;
  const std::vector<ClimateBlock> blocks(n_datasets, {per_dataset, first_mask_position});
  heads(var_labels, blocks);
}

}  // namespace tavik
