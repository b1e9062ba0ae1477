// Work memory for the kernel's vector loops: reals from a cache-line boundary on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavik {

// `size` reals, left uninitialised, the first one at a 64-byte boundary: a row or column of
// 16 reals at a multiple of 16 is one whole cache line.
class AlignedBuffer {
 public:
  explicit AlignedBuffer(std::size_t size) : storage_(new float[size + kLine]) {
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(storage_.get()) % 64;
    data_ = storage_.get() + (misalignment ? (64 - misalignment) / sizeof(float) : 0);
  }
  float* data() const { return data_; }

 private:
  static constexpr std::size_t kLine = 64 / sizeof(float);
  std::unique_ptr<float[]> storage_;
  float* data_;
};

}  // namespace tavik
