// Plane rotations of the QL iterations: the eigenvectors in panels of rows, batches of sweeps,
// and the application of a batch to a panel as a wavefront of sweeps.
#include "tavik/kernel/eigen_rotations.h"

#include <algorithm>

#include "tavik/kernel/vector_clones.h"

namespace tavik::eigen_rotations {
namespace {

// One column slice of a panel: kPanelRows reals, one cache line; element-wise arithmetic only
// (no contraction, no reordering), so every clone gives the same bits.
typedef float Slice __attribute__((vector_size(kPanelRows * sizeof(float)), aligned(64)));

using Sweep = RotationBatch::Sweep;
using Wave = RotationBatch::Wave;

// One rotation of sweep j of a wave at time tau: columns i and i+1, skipped when column i is
// not one of the sweep's own.
[[gnu::always_inline]] inline void turn(Slice* z, int i, float c, float s) {
  const Slice x = z[i];
  const Slice h = z[i + 1];
  z[i + 1] = s * x + c * h;
  z[i] = c * x - s * h;
}

// Times t0..t1 of W sweeps f[0..W-1] of a wave, each rotation checked against its sweep's
// columns (the start and end of a wave).
template <int W>
[[gnu::always_inline]] inline void wave_edge(Slice* z, const Sweep* f, const float* cs,
                                             const float* ss, int top, int t0, int t1) {
  for (int tau = t0; tau <= t1; ++tau) {
#pragma GCC unroll 8
    for (int j = 0; j < W; ++j) {
      const int i = top - 1 - tau + 2 * j;
      if (i < f[j].l || i >= f[j].m) continue;
      const std::size_t idx = f[j].first + static_cast<std::size_t>(f[j].m - 1 - i);
      turn(z, i, cs[idx], ss[idx]);
    }
  }
}

// Sweeps f[0..W-1] over one panel together. At time tau sweep j is at column
// i = top-1-tau+2j: two columns behind sweep j-1, whose rotations at columns i and i-1 (the
// last ones that touch columns i and i+1) were made at earlier times. Within a time the
// sweeps touch disjoint pairs of columns, all in the first level of cache, and the sweeps'
// rotations are independent of one another, so they keep the vector units busy.
template <int W>
[[gnu::always_inline]] inline void wave(Slice* z, const Wave& w, const Sweep* f, const float* cs,
                                        const float* ss, const float* packed) {
  if (w.lo > w.hi) {
    wave_edge<W>(z, f, cs, ss, w.top, 0, w.last);
    return;
  }
  wave_edge<W>(z, f, cs, ss, w.top, 0, w.lo - 1);
  // Every sweep inside its columns: each carries the column its last rotation turned (it
  // becomes the upper column of its next rotation) in a register instead of storing and
  // loading it again; the rotation at i stores column i+1, which is final for the sweep.
  const float* p = packed + w.packed;
  Slice* zt = z + (w.top - 1 - w.lo);  // column of sweep 0 at time tau
  Slice carry[W];
#pragma GCC unroll 8
  for (int j = 0; j < W; ++j) carry[j] = zt[2 * j + 1];
  for (int tau = w.lo; tau <= w.hi; ++tau) {
#pragma GCC unroll 8
    for (int j = 0; j < W; ++j) {
      const float c = p[2 * j];
      const float s = p[2 * j + 1];
      const Slice x = zt[2 * j];
      const Slice h = carry[j];
      zt[2 * j + 1] = s * x + c * h;
      carry[j] = c * x - s * h;
    }
    p += 2 * W;
    --zt;
  }
#pragma GCC unroll 8
  for (int j = 0; j < W; ++j) zt[2 * j + 1] = carry[j];
  wave_edge<W>(z, f, cs, ss, w.top, w.hi + 1, w.last);
}

TAVIK_VECTOR_CLONES void apply_waves(Slice* z, const RotationBatch& b) {
  for (const Wave& w : b.waves)
    wave<kWave>(z, w, b.sweeps.data() + w.first, b.c.data(), b.s.data(), b.packed.data());
  // The sweeps after the last whole wave, one at a time.
  const int n_sweeps = static_cast<int>(b.sweeps.size());
  for (int j = static_cast<int>(b.waves.size()) * kWave; j < n_sweeps; ++j) {
    const Sweep& f = b.sweeps[j];
    wave_edge<1>(z, &f, b.c.data(), b.s.data(), f.m, 0, f.m - 1 - f.l);
  }
}

}  // namespace

Panels::Panels(const eigen_steps::Square& z, int n, int threads)
    : n_(n),
      count_((n + kPanelRows - 1) / kPanelRows),
      storage_(static_cast<std::size_t>(count_) * panel_size()) {
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
  for (int b = 0; b < count_; ++b) {
    const int k0 = b * kPanelRows;
    const int rows = std::min(kPanelRows, n - k0);
    float* p = panel(b);
    for (int c = 0; c < n; ++c) {
      const float* from = z.col(c) + k0;
      float* to = p + static_cast<std::size_t>(c) * kPanelRows;
      std::copy(from, from + rows, to);
      std::fill(to + rows, to + kPanelRows, 0.0f);
    }
  }
}

void Panels::copy_out(const eigen_steps::Square& z, const std::vector<int>& perm,
                      int threads) const {
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
  for (int b = 0; b < count_; ++b) {
    const int k0 = b * kPanelRows;
    const int rows = std::min(kPanelRows, n_ - k0);
    const float* p = panel(b);
    for (int l = 0; l < n_; ++l) {
      const float* from = p + static_cast<std::size_t>(perm[l]) * kPanelRows;
      std::copy(from, from + rows, z.col(l) + k0);
    }
  }
}

void RotationBatch::reserve(std::size_t rotations, std::size_t n_sweeps) {
  sweeps.reserve(n_sweeps);
  c.reserve(rotations);
  s.reserve(rotations);
  waves.reserve(n_sweeps / kWave + 1);
  packed.reserve(2 * rotations);
}

void RotationBatch::seal() {
  const int n_waves = static_cast<int>(sweeps.size()) / kWave;
  for (int k = 0; k < n_waves; ++k) {
    const Sweep* f = sweeps.data() + k * kWave;
    Wave w{k * kWave, 0, 0, 0, 0, packed.size()};
    for (int j = 0; j < kWave; ++j) w.top = std::max(w.top, f[j].m);
    w.hi = w.last = w.top - 1 - f[0].l;
    for (int j = 0; j < kWave; ++j) {
      // Sweep j's first rotation (column m-1) and its last (column l).
      w.lo = std::max(w.lo, w.top - f[j].m + 2 * j);
      w.hi = std::min(w.hi, w.top - 1 - f[j].l + 2 * j);
      w.last = std::max(w.last, w.top - 1 - f[j].l + 2 * j);
    }
    for (int tau = w.lo; tau <= w.hi; ++tau)
      for (int j = 0; j < kWave; ++j) {
        const std::size_t idx =
            f[j].first + static_cast<std::size_t>(f[j].m - w.top + tau - 2 * j);
        packed.push_back(c[idx]);
        packed.push_back(s[idx]);
      }
    waves.push_back(w);
  }
}

void apply(const RotationBatch& batch, float* panel) {
  apply_waves(reinterpret_cast<Slice*>(panel), batch);
}

}  // namespace tavik::eigen_rotations
