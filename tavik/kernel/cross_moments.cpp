// cross's means, standard deviations and transformation without the correlation matrix.
#include "tavik/kernel/cross_moments.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "tavik/kernel/cross_listing.h"
#include "tavik/kernel/kernel_threads.h"

namespace tavik {

// Computes each column's mean and standard deviation in a single pass, reports columns without
// spread, and then centres or scales the data in place. The statistics of all columns are finished
// before transform_columns changes any value, and the flags set along the way tell it which
// columns must not be divided. standardise_columns stands apart: it applies statistics the caller
// already has. Columns are independent, so threads share them without locking.
void cross_moments(MatrixView<float> data, int n_years, int n_vars, std::span<float> means,
                   std::span<float> sds, int transform_option, int list_unit) {
  if (n_years < 0 || n_vars < 0 || n_years > data.ld() || n_vars > data.cols() ||
      static_cast<std::size_t>(n_vars) > means.size() ||
      static_cast<std::size_t>(n_vars) > sds.size())
    throw std::length_error("cross_moments: matrix dimensions exceed the arrays passed");
  const int n = n_years;
  int n_flat = 0;
  int first_flat = -1;
  // One char per column, not packed bits, so threads can set neighbouring flags without a data
  // race.
  std::vector<char> flat(static_cast<std::size_t>(n_vars), 0);
  const int threads = loop_threads(static_cast<double>(n) * n_vars, kSimpleLoopThreadedFrom);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
  for (int j = 0; j < n_vars; ++j) {
    const float* x = data.col(j);
    // Row by row as cross takes them: the running sum S, then for rows 2..n (1-based) the
    // deviation d = i * x(i) - S and the cross-product sum C = C + d * d / (i*i - i).
    float sum = 0.0f;
    float c = 0.0f;
    float count = 0.0f;
    for (int i = 0; i < n; ++i) {
      count += 1.0f;
      sum += x[i];
      // The first row is skipped because its weight 1*1 - 1 would be zero. For values 1 and 3, row
      // 2 gives d = 2*3 - 4 = 2, w = 2 and c = 2, hence sd = sqrt(2/2) = 1.
      if (i >= 1) {
        const float d = count * x[i] - sum;
        const float w = count * count - count;
        c += d * d / w;
      }
    }
    means[j] = n == 0 ? 0.0f : sum / count;
    sds[j] = n == 0 ? 0.0f : std::sqrt(c / count);
    // Rounding in the running sum can leave a constant column a tiny nonzero c, so equality is
    // tested directly. Fewer than two rows also count as constant.
    bool constant = true;
    for (int i = 1; i < n && constant; ++i) constant = x[i] == x[0];
    if (constant) sds[j] = 0.0f;
    flat[j] = sds[j] == 0.0f;
  }
  // Runs serially after the parallel loop, so first_flat is the lowest flagged index.
  for (int j = 0; j < n_vars; ++j)
    if (flat[j] && n_flat++ == 0) first_flat = j;
  // Print option 0 leaves only the note, so the empty matrix is never read.
  cross_listing({}, means.first(n_vars), sds.first(n_vars), 0, list_unit, n_flat, first_flat);

  transform_columns(data, n, n_vars, means, sds, flat, transform_option);
}

void standardise_columns(MatrixView<float> data, int n_years, int n_vars,
                         std::span<const float> means, std::span<const float> sds) {
  const int threads = loop_threads(static_cast<double>(n_years) * n_vars, kSimpleLoopThreadedFrom);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
  for (int j = 0; j < n_vars; ++j) {
    float* col = data.col(j);
    const float mean = means[j];
    const float sd = sds[j];
    if (sd == 0.0f) {
      for (int i = 0; i < n_years; ++i) col[i] -= mean;
    } else {
      for (int i = 0; i < n_years; ++i) col[i] = (col[i] - mean) / sd;
    }
  }
}

void transform_columns(MatrixView<float> data, int n_years, int n_vars,
                       std::span<const float> means, std::span<const float> sds,
                       std::span<const char> flat, int transform_option) {
  if (transform_option == 0) return;
  const int threads = loop_threads(static_cast<double>(n_years) * n_vars, kSimpleLoopThreadedFrom);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
  for (int j = 0; j < n_vars; ++j) {
    // A divisor of 1 turns the shared formula below into plain centring.
    const float divisor = (transform_option == 2 && !flat[j]) ? sds[j] : 1.0f;
    const float mean = means[j];
    float* x = data.col(j);
    for (int i = 0; i < n_years; ++i)
      if (x[i] > -99.0f) x[i] = (x[i] - mean) / divisor;
  }
}

}  // namespace tavik
