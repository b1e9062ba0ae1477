// htdql and gmas: eigenvalues and eigenvectors of a real symmetric matrix, and the sign
// convention of the eigenvectors.
#pragma once

#include <span>

#include "tavik/kernel/matrix.h"

namespace tavik {

// QL iterations allowed for one eigenvalue before htdql gives up.
inline constexpr int kHtdqlMaxIterations = 30;
// Relative precision of htdql's 4-byte arithmetic (tql2's macheps): 2^-24.
inline constexpr float kHtdqlPrecision = 5.9604645e-8f;

// All eigenvalues and eigenvectors of the symmetric matrix whose lower triangle and diagonal
// fill rows and columns 0..order-1 of `a` (the upper triangle is not read). Householder
// reduction to tridiagonal form with the transformations accumulated, then the QL algorithm
// with implicit shifts (Wilkinson and Reinsch, tred2 and tql2), in 4-byte reals; the
// eigenvalues come back in descending order in `eigenvalues`, column k of `a` holding the
// unit eigenvector of eigenvalue k. `work` needs `order` elements (its content on return has
// no meaning).
//
// Failure: when one eigenvalue needs more than 30 QL iterations, the line
// "0>>SBR HTDQL: EIGENVECTOR COMPUTATION TERMINATED AFTER 30 ITERATIONS" goes to the output
// listing (unit 6), `order` becomes 0, and the eigenvalues and the block of eigenvectors are
// cleared to 0 so that nothing part-way can pass for a result. Returns false then, true on
// success.
[[nodiscard]] bool htdql(int& order, std::span<float> eigenvalues, std::span<float> work,
                         MatrixView<float> a);

// Sign convention: every column j < n_columns of `v` whose negative elements (rows
// 0..n_elements-1) have a larger sum of squares than the others (zeros included) changes
// sign; on a tie, or for a zero column, it stays.
void gmas(MatrixView<float> v, int n_elements, int n_columns);

}  // namespace tavik
