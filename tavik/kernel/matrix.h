// Column-major matrix views and owning matrices for series matrices and correlation matrices.
// Indices are 0-based: element (i, j) is row i (a year or case), column j (a variable);
// the leading dimension is the row capacity the caller gave the matrix.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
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

// Allocates like std::allocator but leaves elements that are made without a value
// uninitialised (for a matrix that is about to be overwritten whole).
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  DefaultInitAllocator() = default;
  template <class U>
  DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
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
  // New storage whose elements are left unset, for a caller that writes every element it
  // reads later: a large matrix is then first touched by the threads that fill it, not
  // cleared beforehand by one.
  void resize_for_overwrite(int rows, int cols) {
    Storage().swap(v_);
    v_.resize(static_cast<std::size_t>(rows) * cols);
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
  using Storage = std::vector<T, DefaultInitAllocator<T>>;
  Storage v_;
  int rows_ = 0;
  int cols_ = 0;
};

}  // namespace tavik
