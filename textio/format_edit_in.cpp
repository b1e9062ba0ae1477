// Input field editors: integers, reals (with the implied decimal point) and logicals.
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "textio/format_edit.h"
#include "textio/number_text.h"

namespace textio {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Walks the characters of a numeric field: leading blanks are skipped; later blanks are
// skipped (BN) or read as zeros (BZ). A field cut short by the record's end has no further
// characters (the reference compiler does not read the missing part as zeros under BZ).
class FieldScan {
 public:
  FieldScan(std::string_view f, bool blank_zero) : f_(f), bz_(blank_zero) {
    while (i_ < f_.size() && is_blank(f_[i_])) ++i_;
  }
  // The next significant character, or kEnd at the end of the field (a NUL in the field, as
  // in a UTF-16 file read without its byte-order mark, is a character like any other).
  static constexpr int kEnd = -1;
  int peek() {
    while (i_ < f_.size()) {
      const char c = f_[i_];
      if (!is_blank(c)) return static_cast<unsigned char>(c);
      if (bz_) return '0';
      ++i_;
    }
    return kEnd;
  }
  void advance() { ++i_; }
  bool blank() const { return i_ >= f_.size(); }

 private:
  std::string_view f_;
  std::size_t i_ = 0;
  bool bz_;
};

std::string quoted(std::string_view field) { return quoted_text(field, '"'); }

// Parses a real field into `value` via the decimal text digits*10^exp (correctly rounded by
// from_chars in the item's own precision).
template <class T>
bool read_real(std::string_view field, int d, const EditModes& modes, T& v,
               std::string& error) {
  // The common field, a plain number with its point (as "  -1.234"), converts directly.
  if (!modes.blank_zero && modes.scale == 0) {
    std::size_t b = field.find_first_not_of(" \t");
    std::size_t e = field.find_last_not_of(" \t");
    if (b != std::string_view::npos && field[b] != '+') {
      std::string_view t = field.substr(b, e - b + 1);
      if (t.find('.') != std::string_view::npos) {
        T r;
        auto res = std::from_chars(t.data(), t.data() + t.size(), r);
        if (res.ec == std::errc() && res.ptr == t.data() + t.size()) {
          v = r;
          return true;
        }
      }
    }
  }
  FieldScan s(field, modes.blank_zero);
  if (s.blank()) {
    v = 0;
    return true;
  }
  bool neg = false;
  int c = s.peek();
  if (c == '+' || c == '-') {
    neg = c == '-';
    s.advance();
  }
  // NaN and infinities as the reference compiler reads them.
  if (upper(s.peek()) == 'I' || upper(s.peek()) == 'N') {
    std::size_t at = field.find_first_not_of(" \t+-");
    std::size_t stop = field.find_first_of(" \t", at);
    std::string_view word = field.substr(at, stop == std::string_view::npos ? stop : stop - at);
    bool tail_blank = stop == std::string_view::npos ||
                      field.find_first_not_of(" \t", stop) == std::string_view::npos;
    auto is = [&](std::string_view name) {
      if (word.size() != name.size()) return false;
      for (std::size_t i = 0; i < name.size(); ++i)
        if (upper(word[i]) != name[i]) return false;
      return true;
    };
    if (tail_blank && (is("INF") || is("INFINITY"))) {
      v = neg ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
      return true;
    }
    if (tail_blank && is("NAN")) {
      v = std::numeric_limits<T>::quiet_NaN();
      return true;
    }
    error = "bad real field " + quoted(field);
    return false;
  }

  char small[160];
  std::string big;
  char* buf = small;
  std::size_t cap = sizeof small - 16;  // room left for the exponent text
  std::size_t n = 0;
  auto push = [&](char ch) {
    if (n == cap) {
      big.assign(buf, n);
      big.resize(field.size() + 32);
      buf = big.data();
      cap = big.size() - 16;
    }
    buf[n++] = ch;
  };
  bool point = false;
  long long frac = 0;
  bool digits = false;
  for (;;) {
    c = s.peek();
    if (c >= '0' && c <= '9') {
      digits = true;
      if (n > 0 || c != '0') push(c);  // leading zeros carry no digits
      if (point) ++frac;
      s.advance();
    } else if (c == '.' && !point) {
      point = true;
      s.advance();
    } else {
      break;
    }
  }
  bool has_exp = false;
  long long expo = 0;
  c = upper(s.peek());
  if (c == 'E' || c == 'D' || c == 'Q' || c == '+' || c == '-') {
    has_exp = true;
    if (c != '+' && c != '-') {
      s.advance();
      c = s.peek();
    }
    bool eneg = false;
    if (c == '+' || c == '-') {
      eneg = c == '-';
      s.advance();
    }
    bool edigits = false;
    while ((c = s.peek()) >= '0' && c <= '9') {
      edigits = true;
      if (expo < 1000000) expo = expo * 10 + (c - '0');
      s.advance();
    }
    if (!edigits) {
      error = "bad exponent in real field " + quoted(field);
      return false;
    }
    if (eneg) expo = -expo;
  }
  if (s.peek() != FieldScan::kEnd) {
    error = "bad character in real field " + quoted(field);
    return false;
  }
  if (has_exp && !digits) {
    error = "no digits in real field " + quoted(field);
    return false;
  }
  long long exp10 = expo - (point ? frac : d);
  if (!has_exp) exp10 -= modes.scale;
  if (n == 0) {
    v = neg ? -T(0) : T(0);
    return true;
  }
  std::size_t mantissa_len = n;
  buf[n++] = 'e';
  n = static_cast<std::size_t>(std::to_chars(buf + n, buf + n + 15, exp10).ptr - buf);
  T r{};
  auto res = std::from_chars(buf, buf + n, r);
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow reads as an infinity and underflow as zero, as the reference compiler does.
    long long magnitude = static_cast<long long>(mantissa_len) + exp10;
    r = magnitude > 0 ? std::numeric_limits<T>::infinity() : T(0);
  } else if (res.ec != std::errc()) {
    error = "bad real field " + quoted(field);
    return false;
  }
  v = neg ? -r : r;
  return true;
}

}  // namespace

bool read_int(std::string_view field, const EditModes& modes, std::int32_t& v,
              std::string& error) {
  FieldScan s(field, modes.blank_zero);
  if (s.blank()) {
    v = 0;
    return true;
  }
  bool neg = false;
  int c = s.peek();
  if (c == '+' || c == '-') {
    neg = c == '-';
    s.advance();
  }
  long long mag = 0;
  bool digits = false;
  while ((c = s.peek()) >= '0' && c <= '9') {
    digits = true;
    mag = mag * 10 + (c - '0');
    if (mag > 2147483648LL) {
      error = "integer out of range in field " + quoted(field);
      return false;
    }
    s.advance();
  }
  if (!digits || c != FieldScan::kEnd) {
    error = "bad integer field " + quoted(field);
    return false;
  }
  if (!neg && mag > 2147483647LL) {
    error = "integer out of range in field " + quoted(field);
    return false;
  }
  v = static_cast<std::int32_t>(neg ? -mag : mag);
  return true;
}

bool read_real4(std::string_view field, int d, const EditModes& modes, float& v,
                std::string& error) {
  return read_real(field, d, modes, v, error);
}

bool read_real8(std::string_view field, int d, const EditModes& modes, double& v,
                std::string& error) {
  return read_real(field, d, modes, v, error);
}

bool read_logical(std::string_view field, bool& v, std::string& error) {
  std::size_t i = field.find_first_not_of(" \t");
  if (i != std::string_view::npos && field[i] == '.') ++i;
  const int c = i < field.size() ? upper(field[i]) : FieldScan::kEnd;
  if (c != 'T' && c != 'F') {
    error = "bad logical field " + quoted(field);
    return false;
  }
  v = c == 'T';
  return true;
}

}  // namespace textio
