// cross without its correlation matrix: the column means and standard deviations, and the
// centring or standardising, for the calls whose correlations nothing reads.
#pragma once

#include <span>

#include "tavik/kernel/matrix.h"

namespace tavik {

// What cross gives with print option 0, except the correlation matrix, to the bit: the means
// and standard deviations (divisor N) of rows 0..n_years-1 and columns 0..n_vars-1 of `data`
// by the same provisional sums (each column's cross-product sum with itself, row by row),
// the same transformation (0 none, 2 standardise, any other centre; values at or below -99
// untouched; a zero-variance column centred only) and the same note in the listing for
// zero-variance columns. Needs memory for the columns, not for their squared number.
void cross_moments(MatrixView<float> data, int n_years, int n_vars, std::span<float> means,
                   std::span<float> sds, int transform_option, int list_unit);

// Standardises every value of rows 0..n_years-1 of columns 0..n_vars-1 with the given means
// and standard deviations: (value - mean) / sd, as cross's transformation 2, but values at or
// below -99 too, for data in which they are values like any other: every standardisation of
// a tavik run (the predictors over their whole period and with the calibration statistics,
// the calibration matrix, the predictands of orthogonal spatial regression, a regression's
// predictand and component scores) goes through this routine after cross or cross_moments
// with transformation 0. A column whose standard deviation is 0 is centred only, as cross
// centres it, instead of being divided by zero.
void standardise_columns(MatrixView<float> data, int n_years, int n_vars,
                         std::span<const float> means, std::span<const float> sds);

// cross's transformation of rows 0..n_years-1 of columns 0..n_vars-1 (transform_option 2
// standardises, any other but 0 centres; a column with flat[j] set is centred only; values at
// or below -99 are left as they are).
void transform_columns(MatrixView<float> data, int n_years, int n_vars,
                       std::span<const float> means, std::span<const float> sds,
                       std::span<const char> flat, int transform_option);

}  // namespace tavik
