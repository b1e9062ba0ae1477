// Text helpers of the whole-program tests: lines of a transcript or file, and lines built the
// way the program's formats lay them out (column positions, padded fields).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace listing_text {

// The lines of `text` (a last line without line end counts; no empty line after the last).
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// `left` padded with blanks to column col - 1, then `value` from column col.
inline std::string at(std::string left, std::size_t col, const std::string& value) {
  left.resize(col - 1, ' ');
  return left + value;
}
// A listing text from column 10, or from column 15.
inline std::string t10(const std::string& text) { return std::string(9, ' ') + text; }
inline std::string t15(const std::string& text) { return std::string(14, ' ') + text; }
// `text` cut or blank-padded to n characters (an "an" edit of a longer text).
inline std::string field(std::string text, std::size_t n) {
  text.resize(n, ' ');
  return text;
}
// How often `what` stands in `text`.
inline std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

}  // namespace listing_text
