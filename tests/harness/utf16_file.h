// Files as a spreadsheet's "Unicode text" export writes them: UTF-16 after a byte-order mark.
#pragma once

#include <string>
#include <string_view>

namespace harness {

// The bytes of a file holding `text` (UTF-16 code units): the mark FF FE and each code unit
// little-endian, or with `big_endian` the mark FE FF and each code unit big-endian.
inline std::string utf16_file(std::u16string_view text, bool big_endian = false) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8U);
    const char low = static_cast<char>(unit & 0xFFU);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

}  // namespace harness
