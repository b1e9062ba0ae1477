// Plane rotations of the QL iterations: the eigenvectors in panels of rows, batches of sweeps,
// and the application of a batch to a panel.
#pragma once

#include <cstddef>
#include <vector>

#include "tavik/kernel/aligned_buffer.h"
#include "tavik/kernel/eigen_steps.h"

namespace tavik::eigen_rotations {

// Rows per panel: one column of a panel is one 64-byte cache line.
inline constexpr int kPanelRows = 16;

// The eigenvectors during the QL iterations, in panels of kPanelRows rows: panel b holds rows
// 16b..16b+15 of every column, the column slices side by side, each one aligned cache line
// (the rows past n of the last panel are zero and stay zero under any rotation). A rotation
// turns the same two columns of every row, so each panel takes the rotations on its own and
// threads working on different panels never share a cache line.
class Panels {
 public:
  // Copies rows and columns 0..n-1 of z (panels shared among `threads` threads).
  Panels(const eigen_steps::Square& z, int n, int threads);
  int count() const { return count_; }
  float* panel(int b) const {
    return storage_.data() + static_cast<std::size_t>(b) * panel_size();
  }
  // Column perm[l] goes to column l of z, rows 0..n-1, for l = 0..n-1.
  void copy_out(const eigen_steps::Square& z, const std::vector<int>& perm, int threads) const;

 private:
  std::size_t panel_size() const { return static_cast<std::size_t>(n_) * kPanelRows; }
  int n_;
  int count_;
  AlignedBuffer storage_;
};

// Sweeps applied together as one wavefront (see apply).
inline constexpr int kWave = 8;

// A batch of QL sweeps in the order they were made. Sweep (m, l) made one rotation (c, s) for
// each column i = m-1 down to l, which turns columns i and i+1 of every row k:
//   h = z(k,i+1); z(k,i+1) = s z(k,i) + c h; z(k,i) = c z(k,i) - s h.
// The rotation at column i is element first + (m-1-i) of c and s.
struct RotationBatch {
  struct Sweep {
    int m, l;
    std::size_t first;
  };
  // kWave consecutive sweeps as a wavefront: at time tau, sweep j of the wave is at column
  // top-1-tau+2j (when that column is one of its own), for tau = 0..last.
  struct Wave {
    int first;           // its first sweep
    int top;             // the largest m of its sweeps
    int last;            // its last time
    int lo, hi;          // the times at which every sweep is inside its columns (none: lo > hi)
    std::size_t packed;  // the rotations of times lo..hi: (c, s) of each sweep, time by time
  };
  std::vector<Sweep> sweeps;
  std::vector<float> c, s;
  std::vector<Wave> waves;    // made by seal()
  std::vector<float> packed;  // made by seal()

  // Room reserved once for the rotations and sweeps of a batch.
  void reserve(std::size_t rotations, std::size_t n_sweeps);
  void begin_sweep(int m, int l) { sweeps.push_back({m, l, c.size()}); }
  void add(float cv, float sv) {
    c.push_back(cv);
    s.push_back(sv);
  }
  // After the last sweep: the waves and their rotations in the order they are applied.
  void seal();
  void clear() {
    sweeps.clear();
    c.clear();
    s.clear();
    waves.clear();
    packed.clear();
  }
};

// Applies every sweep of the batch, in order, to one panel. Several sweeps pass over the
// panel together as a wavefront, each two columns behind the one before it, so a column is
// fetched once for several sweeps; every element still takes the same rotations in the same
// order as when the sweeps are applied one after another.
void apply(const RotationBatch& batch, float* panel);

}  // namespace tavik::eigen_rotations
