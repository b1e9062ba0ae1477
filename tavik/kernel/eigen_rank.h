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

// The variance, relative to the largest, at or below which a component lies near the null space:
// 2^-12. htdql's 4-byte eigenvectors of components with less variance can hold a share of a
// component without variance (its rounding, 2^-24 of the largest, over their own variance), and
// their 4-byte eigenvalues can be far from their variance, or negative.
inline constexpr double kNearNullTolerance = 0x1p-12;

// How far, relative to its variance, a component's 4-byte eigenvalue may lie from the variance of
// its scores for htdql to have resolved it.
inline constexpr double kEigenvalueAgreement = 0.1;

// The number of leading components, among eigenvectors 0..count-1 (the columns of `vectors`,
// row q the loading of variable q; their eigenvalues in `eigenvalues`, descending), whose
// variance is above kZeroComponentTolerance times the largest. The variance of component l is
// its Rayleigh quotient on the correlation matrix of the variables over rows
// first_row..first_row+n_rows-1 of `data` (variable q in column columns[q] - 1, 1-based), formed
// in 8 bytes from the data as the variance of its scores on the standardised variables. As cross
// has it, a variable whose values are all equal correlates with nothing and has variance 1.
// Components after the first without variance are not counted: the retention rules keep a
// leading run of components.
//
// The trailing components whose variance is at most kNearNullTolerance times the largest are
// refined in 8 bytes when htdql cannot have told them apart: when one of them has no variance
// and another has, or when the 4-byte eigenvalue of one that has variance is not its variance
// (kEigenvalueAgreement). Their vectors and eigenvalues are then replaced by the Ritz pairs of
// their span (Rayleigh-Ritz: the eigenvectors of the covariance matrix of their scores, by
// Jacobi rotations), so that the null space is split off from the components kept and their
// eigenvalues are their variances. Every other decomposition is left as htdql gave it.
int resolved_components(MatrixView<const float> data, int first_row, int n_rows,
                        std::span<const std::int32_t> columns, MatrixView<float> vectors,
                        std::span<float> eigenvalues, int count);

// The listing line that says how many components were left out as zero (`variables`:
// "predictors" or "predictands"); nothing when there are none.
void list_zero_components(int list_unit, int left_out, std::string_view variables);

}  // namespace tavik
