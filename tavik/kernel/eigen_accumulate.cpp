// Accumulation of the Householder transformations (tred2's second part), block by block.
//
// Step i of the accumulation changes only the columns j < i, each from its own elements and
// the vectors of step i:
//   g = sum over k < i of a(i,k) a(k,j), in k order;  a(k,j) = a(k,j) - g a(k,i) for k < i;
// and a column enters the steps as a unit vector (step j leaves a(j,j) = 1, zeros above it,
// and each row k > j is cleared by step k before step k+1 first reads it). A column therefore
// goes through the steps j+1, ..., n-1 on its own. A block of columns is taken through all
// its steps by one thread in a buffer that stays in that thread's cache, and the blocks are
// shared among the threads without any meeting between steps. Every element sees the same
// operations in the same order as in tred2, whatever the thread count.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "tavik/kernel/aligned_buffer.h"
#include "tavik/kernel/eigen_steps.h"
#include "tavik/kernel/kernel_threads.h"
#include "tavik/kernel/vector_clones.h"

namespace tavik::eigen_steps {
namespace {

// Columns per block: the block's buffer (n rows of kWidth reals) stays in the level-2 cache,
// and the sums of one step fit in vector registers.
constexpr int kLanes = 16;
constexpr int kVectors = 2;
constexpr int kWidth = kLanes * kVectors;

// Sixteen reals side by side; element-wise arithmetic only (no contraction, no reordering).
typedef float Lanes __attribute__((vector_size(kLanes * sizeof(float)), aligned(4), may_alias));

typedef int Mask __attribute__((vector_size(kLanes * sizeof(int))));

inline Lanes& lanes(float* p) { return *reinterpret_cast<Lanes*>(p); }

// The first active step from i on, n when there is none.
inline int next_active(const char* active, int i, int n) {
  while (i < n && !active[i]) ++i;
  return i;
}

// One pass over rows 0..i-1 of the block: the update of step i with its sums g (in the lanes
// that `take` marks, when Partial), then the sums gn of step `next` over rows 0..next-1
// (when `un` is given), each in k order.
template <bool Partial>
inline void pass(float* y, int i, const Lanes* g, const Mask* take, const float* v,
                 const float* un, int next, Lanes* gn) {
  for (int q = 0; q < kVectors; ++q) gn[q] = Lanes{};
  for (int k = 0; k < i; ++k) {
    float* yk = y + static_cast<std::size_t>(k) * kWidth;
    const float vk = v[k];
    for (int q = 0; q < kVectors; ++q) {
      const Lanes old = lanes(yk + q * kLanes);
      const Lanes updated = old - g[q] * vk;
      const Lanes now = Partial ? (take[q] ? updated : old) : updated;
      lanes(yk + q * kLanes) = now;
      if (un) gn[q] = gn[q] + un[k] * now;
    }
  }
  if (un)
    for (int k = i; k < next; ++k) {
      float* yk = y + static_cast<std::size_t>(k) * kWidth;
      for (int q = 0; q < kVectors; ++q) gn[q] = gn[q] + un[k] * lanes(yk + q * kLanes);
    }
}

// Takes the block of columns j0..j0+kWidth-1 through steps j0+1..n-1. Row k of the block is
// y[k*kWidth .. (k+1)*kWidth-1]; on entry it holds the unit vectors (columns past n-1 are
// zero and take no part in anything the caller reads). Each pass makes the update of one
// step and the sums of the next.
TAVIK_VECTOR_CLONES void block_steps(float* y, int n, int j0, const Square& s,
                                     const float* householder, const char* active) {
  int i = next_active(active, j0 + 1, n);
  if (i >= n) return;
  Lanes g[kVectors];
  {
    const float* u = householder + packed_row(i);
    for (int q = 0; q < kVectors; ++q) g[q] = Lanes{};
    for (int k = 0; k < i; ++k) {
      float* yk = y + static_cast<std::size_t>(k) * kWidth;
      for (int q = 0; q < kVectors; ++q) g[q] = g[q] + u[k] * lanes(yk + q * kLanes);
    }
  }
  while (i < n) {
    const int next = next_active(active, i + 1, n);
    const float* v = s.col(i);  // a(k,i) = u_k / h, k < i
    const float* un = next < n ? householder + packed_row(next) : nullptr;
    Lanes gn[kVectors];
    if (i - j0 >= kWidth) {
      pass<false>(y, i, g, nullptr, v, un, next, gn);
    } else {
      // Only the columns j < i take part in step i.
      Mask take[kVectors];
      for (int q = 0; q < kVectors; ++q) {
        int lanes_taken[kLanes];
        for (int r = 0; r < kLanes; ++r) lanes_taken[r] = j0 + q * kLanes + r < i ? -1 : 0;
        std::memcpy(&take[q], lanes_taken, sizeof(Mask));
      }
      pass<true>(y, i, g, take, v, un, next, gn);
    }
    for (int q = 0; q < kVectors; ++q) g[q] = gn[q];
    i = next;
  }
}

}  // namespace

void accumulate_transformations(const Square& s, const float* householder, const Square& z,
                                int n, float* d, float* e) {
  d[0] = 0.0f;
  e[0] = 0.0f;
  std::vector<char> active(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    active[i] = d[i] != 0.0f;
    d[i] = s(i, i);
  }
  const int n_blocks = (n + kWidth - 1) / kWidth;
  const int threads = loop_threads(static_cast<double>(n), kAccumulationThreadedFrom);
  // The first blocks go through the most steps: handed out in order, they start first.
#pragma omp parallel num_threads(threads) if (threads > 1)
  {
    // Rows of the block's buffer start on cache-line boundaries.
    const std::size_t size = static_cast<std::size_t>(n) * kWidth;
    const AlignedBuffer buffer(size);
    float* y = buffer.data();
#pragma omp for schedule(dynamic)
    for (int b = 0; b < n_blocks; ++b) {
      const int j0 = b * kWidth;
      const int w = std::min(kWidth, n - j0);
      std::fill(y, y + size, 0.0f);
      for (int jj = 0; jj < w; ++jj) y[static_cast<std::size_t>(j0 + jj) * kWidth + jj] = 1.0f;
      block_steps(y, n, j0, s, householder, active.data());
      for (int jj = 0; jj < w; ++jj) {
        float* col = z.col(j0 + jj);
        for (int k = 0; k < n; ++k) col[k] = y[static_cast<std::size_t>(k) * kWidth + jj];
      }
    }
  }
}

}  // namespace tavik::eigen_steps
