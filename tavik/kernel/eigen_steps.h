// The steps of htdql on the caller's matrix: reduction, accumulation, QL iterations.
#pragma once

#include <cstddef>

namespace tavik::eigen_steps {

// A square column-major block of the caller's matrix.
struct Square {
  float* a;
  std::size_t ld;
  float& operator()(int r, int c) const { return a[static_cast<std::size_t>(c) * ld + r]; }
  float* col(int c) const { return a + static_cast<std::size_t>(c) * ld; }
};

// Orders from which the steps are shared among threads: below them waking the workers costs
// more than they save (measured with bench_htdql, also on a busy machine). The reduction
// shares the steps whose active block has more rows than kReductionThreadedFrom (its team
// meets after every step, and below some hundreds of rows a thread's share of a step is no
// more than the meeting: order 500 gains nothing, order 1000 runs 2x faster on 8 threads);
// the accumulation shares its blocks of columns from order kAccumulationThreadedFrom on.
inline constexpr int kReductionThreadedFrom = 512;
inline constexpr int kAccumulationThreadedFrom = 384;

// Start of the Householder vector of step i (i elements) in a packed store of n(n-1)/2 reals.
inline std::size_t packed_row(int i) {
  return static_cast<std::size_t>(i) * static_cast<std::size_t>(i - 1) / 2;
}

// tred2, first part: Householder reduction of the symmetric matrix (lower triangle given) to
// tridiagonal form. On return d[i] holds h of step i, e[i] the off-diagonal element,
// householder[packed_row(i)..] the Householder vector of step i (tred2 keeps it in row i),
// column i above the diagonal that vector divided by h; the diagonal holds the reduced
// diagonal. The lower triangle is left undefined.
void householder_reduce(const Square& s, int n, float* d, float* e, float* householder);

// tred2, second part: the accumulated transformations written to z (other storage than s),
// d the diagonal of the tridiagonal form; e[0] = 0. s and householder are as the reduction
// left them and are not changed.
void accumulate_transformations(const Square& s, const float* householder, const Square& z,
                                int n, float* d, float* e);

}  // namespace tavik::eigen_steps
