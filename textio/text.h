// Blank-padded text of fixed length: assignment pads with blanks or cuts on the right,
// comparisons ignore trailing blanks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace textio {

// A text without the characters of `trailing` at its end.
inline std::string_view trim_trailing(std::string_view v, std::string_view trailing) {
  const std::size_t e = v.find_last_not_of(trailing);
  return e == std::string_view::npos ? std::string_view() : v.substr(0, e + 1);
}

// A text without its trailing blanks (what a blank-padded value holds).
inline std::string_view trim_blanks(std::string_view v) { return trim_trailing(v, " "); }

// A text without its trailing blanks and TABs: what counts towards the length of an answer
// line, where TABs are kept (TABSIZE=0) and one typed or left after the value is no part of it.
inline std::string_view trim_blanks_and_tabs(std::string_view v) { return trim_trailing(v, " \t"); }

class Text {
 public:
  Text() = default;
  explicit Text(std::size_t length) : s_(length, ' ') {}
  Text(std::size_t length, std::string_view init) : s_(length, ' ') { assign(init); }

  // Pads with blanks or cuts on the right; the length never changes.
  Text& operator=(std::string_view v) {
    assign(v);
    return *this;
  }
  Text& operator=(const Text& o) {
    if (this != &o) assign(o.view());
    return *this;
  }
  Text(const Text&) = default;
  Text(Text&&) noexcept = default;
  Text& operator=(Text&& o) noexcept {
    assign(o.view());
    return *this;
  }

  void assign(std::string_view v) {
    std::size_t n = v.size() < s_.size() ? v.size() : s_.size();
    s_.replace(0, n, v.substr(0, n));
    s_.replace(n, s_.size() - n, s_.size() - n, ' ');
  }
  void fill_blank() { s_.assign(s_.size(), ' '); }

  std::size_t size() const { return s_.size(); }
  char* data() { return s_.data(); }
  const char* data() const { return s_.data(); }
  char& operator[](std::size_t i) { return s_[i]; }  // 0-based
  char operator[](std::size_t i) const { return s_[i]; }

  // The whole value, trailing blanks included.
  std::string_view view() const { return s_; }
  // The value without its trailing blanks.
  std::string_view trimmed() const { return trim_blanks(s_); }
  // Characters first..last (0-based, inclusive), as a view.
  std::string_view sub(std::size_t first, std::size_t last) const {
    return std::string_view(s_).substr(first, last - first + 1);
  }
  bool is_blank() const { return s_.find_first_not_of(' ') == std::string::npos; }

  friend bool operator==(const Text& a, std::string_view b) {
    return a.trimmed() == trim_blanks(b);
  }
  friend bool operator==(const Text& a, const Text& b) { return a.trimmed() == b.trimmed(); }

 private:
  std::string s_;
};

}  // namespace textio
