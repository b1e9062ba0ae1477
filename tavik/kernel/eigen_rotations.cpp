// Plane rotations of the QL iterations, collected and applied to the eigenvectors in batches.
#include "tavik/kernel/eigen_rotations.h"

#include <algorithm>

namespace tavik {
namespace {

// Rows per block: one block's slice of every column stays in the level-2 cache while the
// whole batch passes over it, and its carried column fits in vector registers.
constexpr int kLanes = 8;
constexpr int kVectors = 4;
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
__attribute__((target_clones("avx2", "default"))) void apply_full_block(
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

}  // namespace

RotationBatch::RotationBatch(int n)
    : n_(n), capacity_(std::max<std::size_t>(4096, static_cast<std::size_t>(n) * 16)) {
  c_.reserve(capacity_ + static_cast<std::size_t>(n));
  s_.reserve(capacity_ + static_cast<std::size_t>(n));
}

void RotationBatch::begin_sweep(int m, int l) { sweeps_.push_back({m, l, c_.size()}); }

void RotationBatch::apply(float* z, std::size_t ld) {
  if (sweeps_.empty()) return;
  std::vector<SweepView> views;
  views.reserve(sweeps_.size());
  for (const Sweep& sw : sweeps_) views.push_back({sw.m, sw.l, &c_[sw.first], &s_[sw.first]});
  const int n_blocks = (n_ + kBlockRows - 1) / kBlockRows;
#pragma omp parallel for schedule(dynamic) if (n_blocks > 2)
  for (int b = 0; b < n_blocks; ++b) {
    const int k0 = b * kBlockRows;
    if (n_ - k0 >= kBlockRows)
      apply_full_block(z, ld, k0, views.data(), views.size());
    else
      apply_partial_block(z, ld, k0, n_ - k0, views.data(), views.size());
  }
  sweeps_.clear();
  c_.clear();
  s_.clear();
}

}  // namespace tavik
