// cross: column means, standard deviations and the correlation matrix of a series matrix.
#pragma once

#include <span>

#include "tavik/kernel/matrix.h"

namespace tavik {

// Column means and standard deviations (divisor N) of rows 0..n_years-1 and columns
// 0..n_vars-1 of `data`, and their Pearson correlation matrix in the block
// (0..n_vars-1) x (0..n_vars-1) of `corr_matrix` (nothing else of it is touched).
// The leading dimensions of the two views are the matrices' row capacities.
//
// Provisional-means method in one pass over the rows, all in 4-byte reals: after row i
// (1-based) the cross-product sums gain d_j * d_k / (i*i - i), d_j = i * x(i,j) - S_j.
//
// transform_option: 0 leaves `data` as it is, 2 standardises each column, any other value
// centres it; values at or below -99 are left untransformed (they still count in the
// statistics). print_option: 1 means and standard deviations, 2 correlation matrix, 3 both,
// others nothing, written to `list_unit`.
//
// A column with zero standard deviation (a constant column, or fewer than two rows) gets
// standard deviation 0, correlation 0 with every other column and 1 on the diagonal; it is
// centred rather than divided by zero, and a note goes to `list_unit` unless `zero_sd_note`
// is ZeroSdNote::Silent (verify, whose short output writes nothing and whose statistics
// already show a constant series as missing).
enum class ZeroSdNote { Listing, Silent };
void cross(MatrixView<float> data, int n_years, int n_vars, std::span<float> means,
           std::span<float> sds, MatrixView<float> corr_matrix, int transform_option,
           int print_option, int list_unit, ZeroSdNote zero_sd_note = ZeroSdNote::Listing);

}  // namespace tavik
