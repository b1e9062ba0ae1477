// Output field editors: Iw.m, Fw.d, Ew.d, Dw.d, Gw.d and Lw, right-justified in their field.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "textio/format_digits.h"
#include "textio/format_edit.h"

namespace textio {
namespace {

int stars(char* out, int w) {
  std::memset(out, '*', static_cast<std::size_t>(w));
  return w;
}

// Right-justifies `text` (len characters, a short text) in a field of width w (0: just the
// text).
int place(char* out, int w, const char* text, int len) {
  if (w == 0) w = len;
  if (len > w) return stars(out, w);
  std::memset(out, ' ', static_cast<std::size_t>(w - len));
  std::memcpy(out + (w - len), text, static_cast<std::size_t>(len));
  return w;
}

// NaN and infinities, the way the reference compiler shows them: "NaN", "Inf" or "Infinity"
// with a sign when negative (or SP), right-justified; asterisks when even "Inf" does not fit.
int edit_special(char* out, int w, double v, const EditModes& modes) {
  if (std::isnan(v)) return place(out, w, "NaN", 3);
  bool neg = std::signbit(v);
  const char* sign = neg ? "-" : modes.plus ? "+" : "";
  int s = static_cast<int>(std::strlen(sign));
  char text[16];
  if (w == 0 || w >= 8 + s) {
    std::memcpy(text, sign, static_cast<std::size_t>(s));
    std::memcpy(text + s, "Infinity", 8);
    return place(out, w, text, 8 + s);
  }
  std::memcpy(text, sign, static_cast<std::size_t>(s));
  std::memcpy(text + s, "Inf", 3);
  return place(out, w, text, 3 + s);
}

// Digits of a scaled integer q = value * 10^frac as a Decimal.
void decimal_from_scaled(std::uint64_t q, int frac, Decimal& dec) {
  char tmp[24];
  int n = 0;
  while (q > 0) {
    tmp[n++] = static_cast<char>('0' + q % 10);
    q /= 10;
  }
  for (int i = 0; i < n; ++i) dec.digit[i] = tmp[n - 1 - i];
  dec.n = n;
  dec.exp = n == 0 ? 0 : n - frac;
}

// Writes a sign (if any), the digits of `dec` as int_digits.frac_digits with an optional
// leading zero, right-justified. The layout shared by F and the mantissa of E.
int layout_fixed(char* out, int w, bool neg, bool plus, const Decimal& dec, int d,
                 int tail_len, const char* tail) {
  int intd = dec.exp > 0 ? dec.exp : 0;
  int sign = neg || plus ? 1 : 0;
  int need = sign + intd + 1 + d + tail_len;
  bool zero = false;
  if (intd == 0) {
    // The leading zero is shown when it fits (always when nothing else would stand there,
    // never in a field of minimal width).
    if ((w != 0 && need + 1 <= w) || d == 0) {
      zero = true;
      ++need;
    }
  }
  if (w == 0) w = std::min(need, kMaxMinimalField);
  if (need > w) return stars(out, w);
  char* p = out;
  std::memset(p, ' ', static_cast<std::size_t>(w - need));
  p += w - need;
  if (sign) *p++ = neg ? '-' : '+';
  if (zero) *p++ = '0';
  for (int i = 0; i < intd; ++i) *p++ = dec.at(i);
  *p++ = '.';
  for (int j = 0; j < d; ++j) *p++ = dec.at(dec.exp + j);
  std::memcpy(p, tail, static_cast<std::size_t>(tail_len));
  return w;
}

}  // namespace

int edit_int(char* out, int w, int m, std::int64_t v, const EditModes& modes) {
  bool neg = v < 0;
  std::uint64_t mag = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  char digits[24];
  int n = 0;
  while (mag > 0) {
    digits[n++] = static_cast<char>('0' + mag % 10);
    mag /= 10;
  }
  if (m == 0 && n == 0) {  // Iw.0 of zero: an all-blank field
    if (w == 0) w = 1;
    std::memset(out, ' ', static_cast<std::size_t>(w));
    return w;
  }
  int ndig = n > 0 ? n : 1;
  if (m > ndig) ndig = m;
  int sign = neg || modes.plus ? 1 : 0;
  int need = sign + ndig;
  if (w == 0) w = std::min(need, kMaxMinimalField);
  if (need > w) return stars(out, w);
  char* p = out;
  std::memset(p, ' ', static_cast<std::size_t>(w - need));
  p += w - need;
  if (sign) *p++ = neg ? '-' : '+';
  for (int i = n > 0 ? n : 1; i < ndig; ++i) *p++ = '0';
  if (n == 0) *p++ = '0';
  for (int i = n - 1; i >= 0; --i) *p++ = digits[i];
  return w;
}

int edit_fixed(char* out, int w, int d, double v, int max_sig, const EditModes& modes) {
  if (!std::isfinite(v)) return edit_special(out, w, v, modes);
  bool neg = std::signbit(v);
  double a = std::fabs(v);
  Decimal dec;
  std::uint64_t q;
  if (modes.scale == 0 && fixed_scaled(a, d, max_sig, q)) {
    decimal_from_scaled(q, d, dec);
  } else {
    exact_decimal(a, dec);
    if (dec.n > 0) dec.exp += modes.scale;  // kP: the value times 10^k
    int keep = dec.exp + d;
    round_decimal(dec, keep < max_sig ? keep : max_sig);
  }
  return layout_fixed(out, w, neg, modes.plus, dec, d, 0, "");
}

int edit_exp(char* out, int w, int d, int e, char letter, double v, int max_sig,
             const EditModes& modes) {
  if (!std::isfinite(v)) return edit_special(out, w, v, modes);
  int k = modes.scale;
  if (!(-d < k && k < d + 2)) return -1;
  int sig = k <= 0 ? d + k : d + 1;
  bool neg = std::signbit(v);
  Decimal dec;
  exact_decimal(std::fabs(v), dec);
  round_decimal(dec, sig < max_sig ? sig : max_sig);
  int expo = dec.n == 0 ? 0 : dec.exp - k;

  // Exponent part: E+dd (E+ddd as +ddd), or E followed by e digits (leading zeros as needed).
  char small_tail[32];
  std::string big_tail;
  char* tail = small_tail;
  if (e > 24) {
    big_tail.resize(static_cast<std::size_t>(e) + 2);
    tail = big_tail.data();
  }
  int tail_len;
  int mag = expo < 0 ? -expo : expo;
  int edig = e < 0 ? (mag <= 99 ? 2 : 3) : e;
  if (e < 0 && mag > 999) return stars(out, w);
  if (e >= 0) {
    int limit = 1;
    for (int i = 0; i < e && limit <= mag; ++i) limit *= 10;
    if (mag >= limit) return stars(out, w);
  }
  char* t = tail;
  if (e >= 0 || mag <= 99) *t++ = letter;
  *t++ = expo < 0 ? '-' : '+';
  for (int i = edig - 1; i >= 0; --i) {
    int div = 1;
    for (int j = 0; j < i && div <= mag; ++j) div *= 10;
    *t++ = div > mag ? '0' : static_cast<char>('0' + (mag / div) % 10);
  }
  tail_len = static_cast<int>(t - tail);

  // Mantissa: the k <= 0 form 0.(|k| zeros)(d+k digits), or k digits before the point.
  Decimal man;
  man.n = dec.n;
  std::memcpy(man.digit, dec.digit, static_cast<std::size_t>(dec.n));
  man.exp = k;  // zero too: k > 0 shows k zeros before the point
  return layout_fixed(out, w, neg, modes.plus, man, k <= 0 ? d : d - k + 1, tail_len, tail);
}

int edit_general(char* out, int w, int d, int e, double v, int max_sig, const EditModes& modes) {
  if (!std::isfinite(v)) return edit_special(out, w, v, modes);
  int n = e < 0 ? 4 : e + 2;
  EditModes fixed_modes = modes;
  fixed_modes.scale = 0;  // the F form ignores the scale factor
  int exp10;
  if (v == 0) {
    exp10 = 1;
  } else {
    Decimal dec;
    exact_decimal(std::fabs(v), dec);
    round_decimal(dec, d < max_sig ? d : max_sig);
    exp10 = dec.exp;
  }
  if (d > 0 && exp10 >= 0 && exp10 <= d) {
    // F form, then blanks where the exponent would stand.
    // A value too wide for the F form fills the whole field with asterisks.
    if (w - n < 1 || edit_fixed(out, w - n, d - exp10, v, max_sig, fixed_modes) < 0 ||
        out[0] == '*')
      return stars(out, w);
    std::memset(out + (w - n), ' ', static_cast<std::size_t>(n));
    return w;
  }
  return edit_exp(out, w, d, e, 'E', v, max_sig, modes);
}

void edit_logical(char* out, int w, bool v) {
  std::memset(out, ' ', static_cast<std::size_t>(w - 1));
  out[w - 1] = v ? 'T' : 'F';
}

}  // namespace textio
