// Exact decimal digits of binary reals and their rounding half away from zero.
#include "textio/format_digits.h"

#include <charconv>
#include <cstring>

namespace textio {

__extension__ typedef unsigned __int128 Uint128;

void exact_decimal(double a, Decimal& out) {
  out.n = 0;
  out.exp = 0;
  if (a == 0) return;
  // A double's exact expansion has at most 767 significant digits, so this many digits in
  // scientific notation are exact (the conversion pads with zeros).
  char buf[840];
  auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 780);
  const char* p = buf;
  const char* end = res.ptr;
  int n = 0;
  while (p < end && *p != 'e') {
    if (*p != '.') out.digit[n++] = *p;
    ++p;
  }
  int e = 0;
  bool neg = false;
  ++p;  // 'e'
  if (p < end && (*p == '+' || *p == '-')) neg = *p++ == '-';
  while (p < end) e = e * 10 + (*p++ - '0');
  out.exp = (neg ? -e : e) + 1;
  while (n > 0 && out.digit[n - 1] == '0') --n;
  out.n = n;
}

void round_decimal(Decimal& v, int keep) {
  if (keep >= v.n) return;
  if (keep < 0) {
    v.n = 0;
    return;
  }
  bool up = v.digit[keep] >= '5';
  v.n = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && v.digit[i] == '9') --i;
    if (i < 0) {  // all nines (or nothing kept): one unit of the next higher place
      v.digit[0] = '1';
      v.n = 1;
      ++v.exp;
      return;
    }
    ++v.digit[i];
    v.n = i + 1;
  }
  while (v.n > 0 && v.digit[v.n - 1] == '0') --v.n;
  if (v.n == 0) v.exp = 0;
}

bool fixed_scaled(double a, int frac, int max_sig, std::uint64_t& q) {
  static constexpr std::uint64_t kPow10[20] = {1ULL,
                                               10ULL,
                                               100ULL,
                                               1000ULL,
                                               10000ULL,
                                               100000ULL,
                                               1000000ULL,
                                               10000000ULL,
                                               100000000ULL,
                                               1000000000ULL,
                                               10000000000ULL,
                                               100000000000ULL,
                                               1000000000000ULL,
                                               10000000000000ULL,
                                               100000000000000ULL,
                                               1000000000000000ULL,
                                               10000000000000000ULL,
                                               100000000000000000ULL,
                                               1000000000000000000ULL,
                                               10000000000000000000ULL};
  if (frac < 0 || frac > 19 || max_sig < 1 || max_sig > 19) return false;
  if (a == 0) {
    q = 0;
    return true;
  }
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mant = bits & ((1ULL << 52) - 1);
  int e2;
  if (biased == 0) {
    e2 = -1074;
  } else {
    mant |= 1ULL << 52;
    e2 = biased - 1075;
  }
  // a = mant * 2^e2 with mant < 2^53; a * 10^frac = mant * 10^frac * 2^e2.
  Uint128 num = static_cast<Uint128>(mant) * kPow10[frac];  // < 2^117
  Uint128 r;
  if (e2 >= 0) {
    if (e2 > 10) return false;
    r = num << e2;
  } else {
    int s = -e2;
    if (s >= 127) {
      r = 0;  // below 2^-10 of a unit: rounds to zero
    } else {
      r = num >> s;
      Uint128 rem = num - (r << s);
      if (rem >= (static_cast<Uint128>(1) << (s - 1))) ++r;
    }
  }
  if (r >= kPow10[max_sig]) return false;
  q = static_cast<std::uint64_t>(r);
  return true;
}

}  // namespace textio
