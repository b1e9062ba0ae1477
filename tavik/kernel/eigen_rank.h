// Eigenvalues that htdql cannot tell from zero: components of collinear variables.
#pragma once

#include <span>
#include <string_view>

#include "tavik/kernel/eigen.h"

namespace tavik {

// The tolerance, relative to the largest eigenvalue, below which an eigenvalue of a
// correlation matrix of order `order` is zero within htdql's precision. The Householder
// reduction and the QL iterations give every eigenvalue with an absolute error of about
// order * EPS * ||A|| (Wilkinson and Reinsch), and ||A|| of a correlation matrix (positive
// semi-definite) is its largest eigenvalue. The null eigenvalues of collinear series come out
// a tenth to a hundredth of this bound, and the smallest real ones of tree-ring networks
// hundreds of times above it.
constexpr float zero_eigenvalue_tolerance(int order) {
  return static_cast<float>(order) * kHtdqlPrecision;
}

// The number of the leading `count` eigenvalues (descending, as htdql returns them for a
// symmetric matrix of order `order`) above zero_eigenvalue_tolerance(order) times the largest.
// The others belong to components without variance (a variable that is an exact combination
// of others, or more variables than years): their eigenvalues carry no information, and
// dividing by them gives noise.
int resolved_eigenvalues(std::span<const float> eigenvalues, int count, int order);

// The listing line that says how many components were left out for a zero eigenvalue
// (`variables`: "predictors" or "predictands"); nothing when there are none.
void list_zero_eigenvalues(int list_unit, int left_out, std::string_view variables);

}  // namespace tavik
