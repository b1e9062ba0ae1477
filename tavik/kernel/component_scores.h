// Principal-component scores of a set of predictors over their years.
#pragma once

#include <cstdint>
#include <span>

#include "tavik/kernel/matrix.h"

namespace tavik {

// scores(t, l) = sum over q = 0..n-1 of x(t, list[q] - 1) * v(q, l), for rows t = 0..rows-1 and
// components l = 0..k-1, each sum in q order from 0 (n = list.size(); list holds 1-based column
// numbers of x). Several components and rows are summed in one pass over the data; the rows
// are shared among threads when the work pays for them. scores must not overlap x or v.
void component_scores(MatrixView<const float> x, std::span<const std::int32_t> list,
                      MatrixView<const float> v, int k, int rows, MatrixView<float> scores);

}  // namespace tavik
