// Exact decimal digits of binary reals, rounded half away from zero (internal to textio).
#pragma once

#include <cstdint>

namespace textio {

// A non-negative decimal value 0.d1d2...dn x 10^exp, digits as characters, no trailing zeros;
// n == 0 is zero. Sized for the exact expansion of any double (at most 767 digits).
struct Decimal {
  char digit[800];
  int n = 0;
  int exp = 0;
  char at(int i) const { return i >= 0 && i < n ? digit[i] : '0'; }
};

// The exact decimal expansion of a finite a >= 0.
void exact_decimal(double a, Decimal& out);

// Keeps the first `keep` significant digits of `v`, rounding half away from zero on the exact
// digits (keep <= 0 may round up to one unit of the next higher place or down to zero).
void round_decimal(Decimal& v, int keep);

// `a` (finite, >= 0) rounded half away from zero to `frac` decimals, as a scaled integer q
// (a ~ q / 10^frac), when that is exact and q has at most `max_sig` digits. Returns false
// when the caller must take the general path (huge values, many decimals, or the limit on
// significant digits applies).
bool fixed_scaled(double a, int frac, int max_sig, std::uint64_t& q);

}  // namespace textio
