// Column-major matrix views and owning matrices for series matrices and correlation matrices.
// Indices are 0-based: element (i, j) is row i (a year or case), column j (a variable);
// the leading dimension is the row capacity the caller gave the matrix.
#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

namespace tavik {

template <class T>
class MatrixView {
 public:
  MatrixView() = default;
  MatrixView(T* data, int ld, int cols) : data_(data), ld_(ld), cols_(cols) {}
  T& operator()(int i, int j) const {
    assert(i >= 0 && i < ld_ && j >= 0 && j < cols_);
    return data_[static_cast<std::size_t>(j) * ld_ + i];
  }
  T* col(int j) const { return data_ + static_cast<std::size_t>(j) * ld_; }
  T* data() const { return data_; }
  int ld() const { return ld_; }
  int cols() const { return cols_; }
  // Columns first..first+n-1 as a view with the same leading dimension.
  MatrixView block_cols(int first, int n) const { return {col(first), ld_, n}; }
  operator MatrixView<const T>() const { return {data_, ld_, cols_}; }

 private:
  T* data_ = nullptr;
  int ld_ = 0;
  int cols_ = 0;
};

// An owning column-major matrix sized to the data of the run.
template <class T>
class Matrix {
 public:
  Matrix() = default;
  Matrix(int rows, int cols, T init = T())
      : v_(static_cast<std::size_t>(rows) * cols, init), rows_(rows), cols_(cols) {}
  void resize(int rows, int cols, T init = T()) {
    v_.assign(static_cast<std::size_t>(rows) * cols, init);
    rows_ = rows;
    cols_ = cols;
  }
  T& operator()(int i, int j) { return view()(i, j); }
  const T& operator()(int i, int j) const { return cview()(i, j); }
  MatrixView<T> view() { return {v_.data(), rows_, cols_}; }
  MatrixView<const T> cview() const { return {v_.data(), rows_, cols_}; }
  operator MatrixView<T>() { return view(); }
  operator MatrixView<const T>() const { return cview(); }
  T* data() { return v_.data(); }
  int rows() const { return rows_; }
  int cols() const { return cols_; }

 private:
  std::vector<T> v_;
  int rows_ = 0;
  int cols_ = 0;
};

}  // namespace tavik
