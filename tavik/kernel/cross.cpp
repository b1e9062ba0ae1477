// cross: provisional-means correlation matrix of a series matrix, cache-blocked and threaded.
#include "tavik/kernel/cross.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "tavik/kernel/cross_listing.h"
#include "tavik/kernel/cross_moments.h"
#include "tavik/kernel/kernel_threads.h"
#include "tavik/kernel/vector_clones.h"

namespace tavik {
namespace {

// Tile of the cross-product block updated for every row while it stays in the L1 cache:
// kTileCols columns of kTileRows elements each.
constexpr int kTileCols = 16;
constexpr int kTileRows = 256;
// Rows times columns squared from which the loops are shared among threads: a few
// milliseconds of cross-products on one thread (below it waking the workers costs more).
constexpr double kThreadedFrom = 3.0e7;

// Adds the cross-products of every row to one tile of the lower triangle (rows j >= column
// k) of `c`. dev holds the deviations d_j of row r at dev[r * m + j], wgt[r] the divisor
// i*i - i. Each element's sum runs over the rows in order, so tiling and threads do not
// change a single bit.
TAVIK_VECTOR_CLONES void add_tile(
    float* c, std::size_t ldc, const float* dev, const float* wgt, int n_rows, int m, int k0,
    int k1, int j0, int j1) {
  for (int r = 0; r < n_rows; ++r) {
    const float* dr = dev + static_cast<std::size_t>(r) * m;
    const float w = wgt[r];
    for (int k = k0; k < k1; ++k) {
      const float dk = dr[k];
      float* ck = c + static_cast<std::size_t>(k) * ldc;
      const int js = std::max(j0, k);
#pragma omp simd
      for (int j = js; j < j1; ++j) ck[j] += dr[j] * dk / w;
    }
  }
}

void check_bounds(const MatrixView<float>& data, int n_years, int n_vars, std::size_t n_means,
                  std::size_t n_sds, const MatrixView<float>& corr) {
  if (n_years < 0 || n_vars < 0 || n_years > data.ld() || n_vars > data.cols() ||
      static_cast<std::size_t>(n_vars) > n_means || static_cast<std::size_t>(n_vars) > n_sds ||
      n_vars > corr.ld() || n_vars > corr.cols())
    throw std::length_error("cross: matrix dimensions exceed the arrays passed");
}

}  // namespace

void cross(MatrixView<float> data, int n_years, int n_vars, std::span<float> means,
           std::span<float> sds, MatrixView<float> corr_matrix, int transform_option,
           int print_option, int list_unit, ZeroSdNote zero_sd_note) {
  check_bounds(data, n_years, n_vars, means.size(), sds.size(), corr_matrix);
  const int n = n_years;
  const int m = n_vars;
  const std::size_t ldc = static_cast<std::size_t>(corr_matrix.ld());
  float* c = corr_matrix.data();

  // Pass over the rows in order: running column sums S_j and the deviations
  // d_j = i * x(i,j) - S_j of rows 2..n (1-based), kept row by row.
  std::vector<float> sum(static_cast<std::size_t>(m), 0.0f);
  std::vector<float> dev(static_cast<std::size_t>(std::max(n - 1, 0)) * m);
  std::vector<float> wgt(static_cast<std::size_t>(std::max(n - 1, 0)));
  float count = 0.0f;
  for (int i = 0; i < n; ++i) {
    count += 1.0f;
    for (int j = 0; j < m; ++j) sum[j] += data(i, j);
    if (i >= 1) {
      float* dr = dev.data() + static_cast<std::size_t>(i - 1) * m;
      for (int j = 0; j < m; ++j) dr[j] = count * data(i, j) - sum[j];
      wgt[i - 1] = count * count - count;
    }
  }

  // Cross-product sums of the lower triangle, tile by tile; every tile starts from zero.
  struct Tile {
    int k0, k1, j0, j1;
  };
  std::vector<Tile> tiles;
  // Tiles side by side (different columns) follow one another, so tiles that threads work on
  // at the same time never share a cache line at their upper and lower edges.
  for (int j0 = 0; j0 < m; j0 += kTileRows) {
    const int j1 = std::min(j0 + kTileRows, m);
    for (int k0 = 0; k0 < j1; k0 += kTileCols)
      tiles.push_back({k0, std::min(k0 + kTileCols, m), j0, j1});
  }
  const int n_tiles = static_cast<int>(tiles.size());
  // Small matrices stay on one thread: waking the workers would cost more than the sums.
  const int threads = loop_threads(static_cast<double>(m) * m * n, kThreadedFrom);
  const bool threaded = threads > 1;
#pragma omp parallel for schedule(dynamic) num_threads(threads) if (threaded)
  for (int t = 0; t < n_tiles; ++t) {
    const Tile& tl = tiles[t];
    for (int k = tl.k0; k < tl.k1; ++k)
      std::fill(c + k * ldc + std::max(tl.j0, k), c + k * ldc + tl.j1, 0.0f);
    add_tile(c, ldc, dev.data(), wgt.data(), n - 1, m, tl.k0, tl.k1, tl.j0, tl.j1);
  }

  // Means and standard deviations (divisor N). A column whose values are all equal has
  // standard deviation 0 whatever the rounding of the provisional sums leaves.
  std::vector<char> flat(static_cast<std::size_t>(m), 0);
  int n_flat = 0;
  int first_flat = -1;
  for (int j = 0; j < m; ++j) {
    if (n == 0) {
      means[j] = 0.0f;
      sds[j] = 0.0f;
    } else {
      means[j] = sum[j] / count;
      sds[j] = std::sqrt(c[j * ldc + j] / count);
    }
    bool constant = true;
    for (int i = 1; i < n && constant; ++i) constant = data(i, j) == data(0, j);
    if (constant) sds[j] = 0.0f;
    if (sds[j] == 0.0f) {
      flat[j] = 1;
      if (n_flat++ == 0) first_flat = j;
    }
  }

  // Correlations C(j,k) / N / (s_k * s_j) in the lower triangle; a zero-variance column
  // correlates 0 with every other column. Then the upper triangle mirrors the lower one.
  const std::vector<float> sd_copy(sds.begin(), sds.begin() + m);
#pragma omp parallel for schedule(dynamic, 16) num_threads(threads) if (threaded)
  for (int k = 0; k < m; ++k) {
    float* ck = c + k * ldc;
    for (int j = k; j < m; ++j) {
      if (flat[j] || flat[k])
        ck[j] = j == k ? 1.0f : 0.0f;
      else
        ck[j] = ck[j] / count / (sd_copy[k] * sd_copy[j]);
    }
  }
  constexpr int kBlock = 64;
#pragma omp parallel for schedule(dynamic) num_threads(threads) if (threaded)
  for (int kb = 0; kb < m; kb += kBlock)
    for (int jb = kb; jb < m; jb += kBlock)
      for (int k = kb; k < std::min(kb + kBlock, m); ++k)
        for (int j = std::max(jb, k + 1); j < std::min(jb + kBlock, m); ++j)
          c[j * ldc + k] = c[k * ldc + j];

  cross_listing(corr_matrix, means.first(m), sds.first(m), print_option, list_unit,
                zero_sd_note == ZeroSdNote::Listing ? n_flat : 0, first_flat);

  // Centre or standardise in place; values at or below -99 pass untouched.
  transform_columns(data, n, m, means, sds, flat, transform_option);
}

}  // namespace tavik
