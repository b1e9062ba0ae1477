// Column-major matrix views and owning matrices for series matrices and correlation matrices.
// Indices are 0-based: element (i, j) is row i (a year or case), column j (a variable);
// the leading dimension is the row capacity the caller gave the matrix.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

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

// The storage of a matrix. Large blocks are asked for in 2 MiB pages where the system grants
// them on request (Linux's transparent huge pages in "madvise" mode): a matrix of hundreds of
// megabytes is otherwise first touched 4 KiB at a time, each page a fault of its own. Elements
// made without a value are left unset (for a matrix that is about to be overwritten whole).
template <class T>
struct MatrixAllocator {
  using value_type = T;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static constexpr std::size_t kHugeFrom = 4 * kHugePage;

  MatrixAllocator() = default;
  template <class U>
  MatrixAllocator(const MatrixAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
#ifdef __linux__
    if (n * sizeof(T) >= kHugeFrom) {
      const std::size_t bytes = (n * sizeof(T) + kHugePage - 1) / kHugePage * kHugePage;
      void* p = std::aligned_alloc(kHugePage, bytes);
      if (p == nullptr) throw std::bad_alloc();
      ::madvise(p, bytes, MADV_HUGEPAGE);  // a refusal leaves ordinary pages
      return static_cast<T*>(p);
    }
#endif
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
#ifdef __linux__
    if (n * sizeof(T) >= kHugeFrom) {
      std::free(p);
      return;
    }
#endif
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const MatrixAllocator<U>&) const noexcept {
    return true;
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
  using Storage = std::vector<T, MatrixAllocator<T>>;
  Storage v_;
  int rows_ = 0;
  int cols_ = 0;
};

}  // namespace tavik
