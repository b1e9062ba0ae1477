// Principal-component scores: several components per pass over a block of rows kept in cache.
#include "tavik/kernel/component_scores.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "tavik/kernel/aligned_buffer.h"
#include "tavik/kernel/kernel_threads.h"
#include "tavik/kernel/vector_clones.h"

namespace tavik {
namespace {

// Rows of one vector; a block is kSlices vectors of rows.
constexpr int kLanes = 16;
constexpr int kSlices = 2;
constexpr int kBlockRows = kLanes * kSlices;
// Components summed together: their running sums of a block stay in vector registers.
constexpr int kGroup = 8;
// Multiply-adds from which the blocks are shared among threads: a few milliseconds on one
// thread (some 50 multiply-adds a nanosecond); below it waking the workers costs more.
constexpr double kThreadedFrom = 1.0e8;

// kLanes reals side by side; element-wise arithmetic only (no contraction, no reordering).
typedef float Lanes __attribute__((vector_size(kLanes * sizeof(float)), aligned(64)));

// The sums of L components (columns vc[0..L-1] of v) over one block: xb holds the block's rows
// of the n predictors, predictor q in xb[q * kSlices ..]; out receives component j's rows in
// out[j * kSlices ..]. Each sum starts at 0 and adds x * v in q order.
template <int L>
[[gnu::always_inline]] inline void group_sums(const Lanes* xb, int n, const float* const* vc,
                                              Lanes* out) {
  Lanes acc[L][kSlices] = {};
  for (int q = 0; q < n; ++q) {
    const Lanes* x = xb + static_cast<std::size_t>(q) * kSlices;
#pragma GCC unroll 8
    for (int j = 0; j < L; ++j) {
      const float vq = vc[j][q];
#pragma GCC unroll 2
      for (int r = 0; r < kSlices; ++r) acc[j][r] = acc[j][r] + x[r] * vq;
    }
  }
  for (int j = 0; j < L; ++j)
    for (int r = 0; r < kSlices; ++r) out[j * kSlices + r] = acc[j][r];
}

// Every component over one block, kGroup components per pass over the block's predictors.
TAVIK_VECTOR_CLONES void block_scores(const Lanes* xb, int n, const float* const* vcols, int k,
                                      Lanes* out) {
  int l = 0;
  for (; l + kGroup <= k; l += kGroup) group_sums<kGroup>(xb, n, vcols + l, out + l * kSlices);
  const float* const* vc = vcols + l;
  Lanes* o = out + l * kSlices;
  switch (k - l) {
    case 1: group_sums<1>(xb, n, vc, o); break;
    case 2: group_sums<2>(xb, n, vc, o); break;
    case 3: group_sums<3>(xb, n, vc, o); break;
    case 4: group_sums<4>(xb, n, vc, o); break;
    case 5: group_sums<5>(xb, n, vc, o); break;
    case 6: group_sums<6>(xb, n, vc, o); break;
    case 7: group_sums<7>(xb, n, vc, o); break;
    default: break;
  }
}

}  // namespace

void component_scores(MatrixView<const float> x, std::span<const std::int32_t> list,
                      MatrixView<const float> v, int k, int rows, MatrixView<float> scores) {
  const int n = static_cast<int>(list.size());
  if (k < 0 || rows < 0 || rows > x.ld() || rows > scores.ld() || k > scores.cols() ||
      k > v.cols() || n > v.ld())
    throw std::length_error("component_scores: dimensions exceed the matrices passed");
  for (const std::int32_t c : list)
    if (c < 1 || c > x.cols()) throw std::length_error("component_scores: column out of range");
  if (k == 0 || rows == 0) return;
  std::vector<const float*> vcols(static_cast<std::size_t>(k));
  for (int l = 0; l < k; ++l) vcols[l] = v.col(l);
  const int n_blocks = (rows + kBlockRows - 1) / kBlockRows;
  const int threads =
      loop_threads(static_cast<double>(rows) * n * k, kThreadedFrom);
#pragma omp parallel num_threads(threads) if (threads > 1)
  {
    const AlignedBuffer xb(static_cast<std::size_t>(n) * kBlockRows);
    const AlignedBuffer out(static_cast<std::size_t>(k) * kBlockRows);
    float* xf = xb.data();
    const float* of = out.data();
#pragma omp for schedule(static)
    for (int b = 0; b < n_blocks; ++b) {
      const int t0 = b * kBlockRows;
      const int r = std::min(kBlockRows, rows - t0);
      for (int q = 0; q < n; ++q) {
        const float* from = x.col(list[q] - 1) + t0;
        float* to = xf + static_cast<std::size_t>(q) * kBlockRows;
        std::copy(from, from + r, to);
        std::fill(to + r, to + kBlockRows, 0.0f);
      }
      block_scores(reinterpret_cast<const Lanes*>(xf), n, vcols.data(), k,
                   reinterpret_cast<Lanes*>(out.data()));
      for (int l = 0; l < k; ++l)
        std::copy(of + static_cast<std::size_t>(l) * kBlockRows,
                  of + static_cast<std::size_t>(l) * kBlockRows + r, scores.col(l) + t0);
    }
  }
}

}  // namespace tavik
