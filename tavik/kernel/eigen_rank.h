// Components without variance: the rank of a correlation matrix, decided in 8 bytes from the
// data while htdql's 4-byte eigenvectors and eigenvalues stay as they are.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tavik/kernel/matrix.h"

namespace tavik {

// The variance in 8 bytes, relative to the largest, at or below which a component is zero
// within the precision of the data: 2^-24, the resolution of htdql's 4-byte eigenvalues
// relative to the largest (Wilkinson and Reinsch). A component of collinear series (a series
// entered twice, a season beside its months, more series than years) lies near 1e-14 of the
// largest, the rounding of its 4-byte eigenvector; a component the solver resolves lies near
// its eigenvalue, far above this bound.
inline constexpr double kZeroComponentTolerance = 0x1p-24;

// The number of leading components, among eigenvectors 0..count-1 (the columns of `vectors`,
// row q the loading of variable q), whose variance is above kZeroComponentTolerance times the
// largest. The variance of component l is its Rayleigh quotient on the correlation matrix of
// the variables over rows first_row..first_row+n_rows-1 of `data` (variable q in column
// columns[q] - 1, 1-based), formed in 8 bytes from the data as the variance of its scores on
// the standardised variables. As cross has it, a variable whose values are all equal
// correlates with nothing and has variance 1. Components after the first without variance
// are not counted: the retention rules keep a leading run of components.
int resolved_components(MatrixView<const float> data, int first_row, int n_rows,
                        std::span<const std::int32_t> columns, MatrixView<const float> vectors,
                        int count);

// The listing line that says how many components were left out as zero (`variables`:
// "predictors" or "predictands"); nothing when there are none.
void list_zero_components(int list_unit, int left_out, std::string_view variables);

}  // namespace tavik
