// Listing of cross: means and standard deviations, the correlation matrix in blocks of ten.
#pragma once

#include <span>

#include "tavik/kernel/matrix.h"

namespace tavik {

// Writes what `print_option` asks for (1 means and standard deviations, 2 the correlation
// matrix, 3 both) to `list_unit`, and, whatever the option, a note when `n_flat` columns
// (the first of them 0-based `first_flat`) have zero standard deviation and `list_unit` is
// connected.
void cross_listing(MatrixView<float> corr_matrix, std::span<const float> means,
                   std::span<const float> sds, int print_option, int list_unit, int n_flat,
                   int first_flat);

}  // namespace tavik
