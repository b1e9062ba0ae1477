// Work memory for the kernel's vector loops: reals from a cache-line boundary on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tavik/kernel/matrix.h"

namespace tavik {

// `size` reals, left uninitialised, the first one at a 64-byte boundary: a row or column of
// 16 reals at a multiple of 16 is one whole cache line. Large buffers come in 2 MiB pages
// where the system grants them, as a matrix's storage does.
class AlignedBuffer {
 public:
  explicit AlignedBuffer(std::size_t size)
      : size_(size + kLine), storage_(MatrixAllocator<float>().allocate(size_)) {
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(storage_) % 64;
    data_ = storage_ + (misalignment ? (64 - misalignment) / sizeof(float) : 0);
  }
  ~AlignedBuffer() { MatrixAllocator<float>().deallocate(storage_, size_); }
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;
  float* data() const { return data_; }

 private:
  static constexpr std::size_t kLine = 64 / sizeof(float);
  std::size_t size_;
  float* storage_;
  float* data_;
};

}  // namespace tavik
