// Plane rotations of the QL iterations, collected and applied to the eigenvectors in batches.
#include "tavik/kernel/eigen_rotations.h"

#include <algorithm>

#include "tavik/kernel/vector_clones.h"

namespace tavik {
namespace {

// Rows per block: one block's slices of all columns (copied side by side) stay in the level-2
// cache while the whole batch passes over them; its carried column fits in vector registers.
constexpr int kLanes = 8;
constexpr int kVectors = 2;
constexpr int kBlockRows = kLanes * kVectors;

// Eight reals of one column, loaded and stored without alignment; element-wise arithmetic
// (no contraction, no reordering).
typedef float Lanes __attribute__((vector_size(kLanes * sizeof(float)), aligned(4), may_alias));

struct SweepView {
  int m, l;
  const float* c;
  const float* s;
};

// Applies the sweeps to rows k0..k0+kBlockRows-1. Within a sweep the new column i is carried
// to the next rotation in registers instead of being stored and loaded again.
TAVIK_VECTOR_CLONES void apply_full_block(
    float* z, std::size_t ld, int k0, const SweepView* sweeps, std::size_t n_sweeps) {
  for (std::size_t w = 0; w < n_sweeps; ++w) {
    const SweepView& sw = sweeps[w];
    const float* zm = z + static_cast<std::size_t>(sw.m) * ld + k0;
    Lanes carry[kVectors];
    for (int v = 0; v < kVectors; ++v) carry[v] = *reinterpret_cast<const Lanes*>(zm + v * kLanes);
    std::size_t idx = 0;
    for (int i = sw.m - 1; i >= sw.l; --i, ++idx) {
      const float c = sw.c[idx];
      const float s = sw.s[idx];
      float* zi = z + static_cast<std::size_t>(i) * ld + k0;
      float* zi1 = zi + ld;
      for (int v = 0; v < kVectors; ++v) {
        const Lanes h = carry[v];
        const Lanes x = *reinterpret_cast<const Lanes*>(zi + v * kLanes);
        *reinterpret_cast<Lanes*>(zi1 + v * kLanes) = s * x + c * h;
        carry[v] = c * x - s * h;
      }
    }
    float* zl = z + static_cast<std::size_t>(sw.l) * ld + k0;
    for (int v = 0; v < kVectors; ++v) *reinterpret_cast<Lanes*>(zl + v * kLanes) = carry[v];
  }
}

// The same for the last, partial block of `rows` rows.
void apply_partial_block(float* z, std::size_t ld, int k0, int rows, const SweepView* sweeps,
                         std::size_t n_sweeps) {
  float carry[kBlockRows];
  for (std::size_t w = 0; w < n_sweeps; ++w) {
    const SweepView& sw = sweeps[w];
    const float* zm = z + static_cast<std::size_t>(sw.m) * ld + k0;
    for (int r = 0; r < rows; ++r) carry[r] = zm[r];
    std::size_t idx = 0;
    for (int i = sw.m - 1; i >= sw.l; --i, ++idx) {
      const float c = sw.c[idx];
      const float s = sw.s[idx];
      float* zi = z + static_cast<std::size_t>(i) * ld + k0;
      float* zi1 = zi + ld;
      for (int r = 0; r < rows; ++r) {
        const float h = carry[r];
        const float x = zi[r];
        zi1[r] = s * x + c * h;
        carry[r] = c * x - s * h;
      }
    }
    float* zl = z + static_cast<std::size_t>(sw.l) * ld + k0;
    for (int r = 0; r < rows; ++r) zl[r] = carry[r];
  }
}

// Copies one column slice of a block (a whole one with vector moves, not a library call).
inline void copy_slice(const float* from, float* to, int rows) {
  if (rows == kBlockRows) {
    for (int v = 0; v < kVectors; ++v)
      *reinterpret_cast<Lanes*>(to + v * kLanes) = *reinterpret_cast<const Lanes*>(from + v * kLanes);
  } else {
    for (int r = 0; r < rows; ++r) to[r] = from[r];
  }
}

}  // namespace

RotationBatch::RotationBatch(int n)
    : n_(n), capacity_(std::max<std::size_t>(4096, static_cast<std::size_t>(n) * 32)) {
  c_.reserve(capacity_ + static_cast<std::size_t>(n));
  s_.reserve(capacity_ + static_cast<std::size_t>(n));
}

void RotationBatch::begin_sweep(int m, int l) { sweeps_.push_back({m, l, c_.size()}); }

void RotationBatch::apply(float* z, std::size_t ld) {
  if (sweeps_.empty()) return;
  std::vector<SweepView> views;
  views.reserve(sweeps_.size());
  for (const Sweep& sw : sweeps_) views.push_back({sw.m, sw.l, &c_[sw.first], &s_[sw.first]});
  // Columns the batch touches.
  int first = n_;
  int last = -1;
  for (const Sweep& sw : sweeps_) {
    first = std::min(first, sw.l);
    last = std::max(last, sw.m);
  }
  const int width = last - first + 1;
  for (SweepView& v : views) {  // columns counted from `first` in the buffer
    v.m -= first;
    v.l -= first;
  }
  const int n_blocks = (n_ + kBlockRows - 1) / kBlockRows;
#pragma omp parallel if (n_blocks > 2)
  {
    // Each block of rows is copied into a contiguous buffer (its column slices side by
    // side), so that a sweep walks through consecutive memory rather than one page per
    // column, then copied back.
    std::vector<float> buffer(static_cast<std::size_t>(width) * kBlockRows);
    float* base = buffer.data();
#pragma omp for schedule(dynamic)
    for (int b = 0; b < n_blocks; ++b) {
      const int k0 = b * kBlockRows;
      const int rows = std::min(kBlockRows, n_ - k0);
      for (int c = 0; c < width; ++c) {
        const float* from = z + static_cast<std::size_t>(first + c) * ld + k0;
        float* to = base + static_cast<std::size_t>(c) * kBlockRows;
        copy_slice(from, to, rows);
      }
      if (rows == kBlockRows)
        apply_full_block(base, kBlockRows, 0, views.data(), views.size());
      else
        apply_partial_block(base, kBlockRows, 0, rows, views.data(), views.size());
      for (int c = 0; c < width; ++c) {
        const float* from = base + static_cast<std::size_t>(c) * kBlockRows;
        float* to = z + static_cast<std::size_t>(first + c) * ld + k0;
        copy_slice(from, to, rows);
      }
    }
  }
  sweeps_.clear();
  c_.clear();
  s_.clear();
}

}  // namespace tavik
