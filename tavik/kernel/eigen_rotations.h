// Plane rotations of the QL iterations, collected and applied to the eigenvectors in batches.
#pragma once

#include <cstddef>
#include <vector>

namespace tavik {

// The rotations of QL sweeps in the order they were made. Each sweep runs from column m-1
// down to column l; the rotation at column i turns columns i and i+1 of every row:
//   h = z(k,i+1); z(k,i+1) = s z(k,i) + c h; z(k,i) = c z(k,i) - s h.
// A row's elements depend only on that row, so apply() takes the whole batch to one block of
// rows after another (shared among threads), every element seeing the same rotations in the
// same order as when they are applied one by one to all rows.
class RotationBatch {
 public:
  explicit RotationBatch(int n);
  void begin_sweep(int m, int l);
  void add(float c, float s) {
    c_.push_back(c);
    s_.push_back(s);
  }
  bool full() const { return c_.size() >= capacity_; }
  // Applies the batch to rows 0..n-1 of the column-major z and empties it.
  void apply(float* z, std::size_t ld);

 private:
  struct Sweep {
    int m, l;
    std::size_t first;  // index of its first rotation (at column m-1)
  };
  int n_;
  std::size_t capacity_;
  std::vector<Sweep> sweeps_;
  std::vector<float> c_, s_;
};

}  // namespace tavik
