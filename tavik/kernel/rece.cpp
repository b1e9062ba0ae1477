// RE, CE, their bootstrap medians, the five-number summary and the Wichmann-Hill generator.
#include "tavik/kernel/rece.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "tavik/kernel/heapsort.h"

namespace tavik {

namespace {
constexpr float kMissing = -999.0f;  // a resample statistic without a value
// Relative size below which the 8-byte spread See - n em^2 of at most 5000 terms may be a
// rounding residue (at most about 5000 x 2^-53 of See) rather than a true spread.
constexpr double kResidue = 1e-9;
}  // namespace

// float(s) / m for a seed s in [0, m): the product with the 8-byte reciprocal rounds to the
// same 4-byte real as the 4-byte quotient. The product lies within 2^-52 (relative) of s / m,
// while s / m (m odd, 0 < s < m) stays at least 2^-40 away from every halfway point between
// 4-byte reals, so rounding cannot go the other way; the test checks every s of the three
// moduli. A multiplication is several times cheaper than a division in the bootstrap loop.
float seed_quotient(std::int32_t s, double reciprocal) {
  return static_cast<float>(static_cast<double>(s) * reciprocal);
}

float random(WichmannHill& rand) {
  constexpr double kInv1 = 1.0 / 30269.0;
  constexpr double kInv2 = 1.0 / 30307.0;
  constexpr double kInv3 = 1.0 / 30323.0;
  // Products stay below 2^31 (171 * 30268 etc.); a negative remainder cannot arise from
  // non-negative seeds, but is raised by the modulus as the generator prescribes.
  rand.s1 = 171 * rand.s1 % 30269;
  rand.s2 = 172 * rand.s2 % 30307;
  rand.s3 = 170 * rand.s3 % 30323;
  if (rand.s1 < 0) rand.s1 += 30269;
  if (rand.s2 < 0) rand.s2 += 30307;
  if (rand.s3 < 0) rand.s3 += 30323;
  // r := s2/30307 + s1/30269 + s3/30323 in 4-byte reals, then its fractional part.
  const float r = seed_quotient(rand.s2, kInv2) + seed_quotient(rand.s1, kInv1) +
                  seed_quotient(rand.s3, kInv3);
  return r - static_cast<float>(static_cast<int>(r));  // r lies in [0, 3): int() truncates
}

namespace {

// Interleaved lanes of random_fill: lane l produces draws l, l + kLanes, l + 2 kLanes, ...
constexpr int kLanes = 8;

// a^k mod m by repeated multiplication (k small, products below 2^31).
constexpr std::uint32_t power_mod(std::uint32_t a, int k, std::uint32_t m) {
  std::uint32_t p = 1;
  for (int i = 0; i < k; ++i) p = p * a % m;
  return p;
}

struct SeedLane {
  std::uint32_t multiplier;  // a
  std::uint32_t modulus;     // m
  std::uint32_t jump;        // a^kLanes mod m: kLanes steps at once
};
constexpr SeedLane kLane1{171, 30269, power_mod(171, kLanes, 30269)};
constexpr SeedLane kLane2{172, 30307, power_mod(172, kLanes, 30307)};
constexpr SeedLane kLane3{170, 30323, power_mod(170, kLanes, 30323)};

}  // namespace

void random_fill(WichmannHill& rand, float* out, int count) {
  if (count < kLanes || rand.s1 < 0 || rand.s2 < 0 || rand.s3 < 0) {
    for (int i = 0; i < count; ++i) out[i] = random(rand);
    return;
  }
  constexpr double kInv1 = 1.0 / 30269.0;
  constexpr double kInv2 = 1.0 / 30307.0;
  constexpr double kInv3 = 1.0 / 30323.0;
  // Seeds after 1 .. kLanes steps, one lane each.
  std::uint32_t x1[kLanes], x2[kLanes], x3[kLanes];
  std::uint32_t p1 = static_cast<std::uint32_t>(rand.s1);
  std::uint32_t p2 = static_cast<std::uint32_t>(rand.s2);
  std::uint32_t p3 = static_cast<std::uint32_t>(rand.s3);
  for (int l = 0; l < kLanes; ++l) {
    x1[l] = p1 = kLane1.multiplier * p1 % kLane1.modulus;
    x2[l] = p2 = kLane2.multiplier * p2 % kLane2.modulus;
    x3[l] = p3 = kLane3.multiplier * p3 % kLane3.modulus;
  }
  int k = 0;
  for (;;) {
    const int m = count - k < kLanes ? count - k : kLanes;
    for (int l = 0; l < m; ++l) {
      // The same 4-byte sum, in the same order, as random().
      const float r = seed_quotient(static_cast<std::int32_t>(x2[l]), kInv2) +
                      seed_quotient(static_cast<std::int32_t>(x1[l]), kInv1) +
                      seed_quotient(static_cast<std::int32_t>(x3[l]), kInv3);
      out[k + l] = r - static_cast<float>(static_cast<int>(r));
    }
    k += m;
    if (k == count) {
      rand.s1 = static_cast<std::int32_t>(x1[m - 1]);
      rand.s2 = static_cast<std::int32_t>(x2[m - 1]);
      rand.s3 = static_cast<std::int32_t>(x3[m - 1]);
      return;
    }
    for (int l = 0; l < kLanes; ++l) {
      x1[l] = kLane1.jump * x1[l] % kLane1.modulus;
      x2[l] = kLane2.jump * x2[l] % kLane2.modulus;
      x3[l] = kLane3.jump * x3[l] % kLane3.modulus;
    }
  }
}

namespace {

// The six 8-byte sums of rece over the years, e = actual - ref_mean, f = estimate - ref_mean.
struct ReceSums {
  double se = 0.0, see = 0.0, sf = 0.0, sff = 0.0, sef = 0.0, sdd = 0.0;
};

// The terms one year adds to the sums; computed once per year, they are the same numbers
// whether a year enters once (rece) or many times (a bootstrap resample).
struct YearTerms {
  double e, ee, f, ff, ef, dd;
};

YearTerms year_terms(float actual, float estimate, double c) {
  const double e = static_cast<double>(actual) - c;
  const double f = static_cast<double>(estimate) - c;
  return {e, e * e, f, f * f, e * f, (e - f) * (e - f)};
}

void add(ReceSums& s, const YearTerms& y) {
  s.se += y.e;
  s.see += y.ee;
  s.sf += y.f;
  s.sff += y.ff;
  s.sef += y.ef;
  s.sdd += y.dd;
}

// actual_varies: whether the actual values differ at all. When they are all equal the sum of
// squares about their own mean is 0, but the 8-byte sums leave a rounding residue there
// instead of 0 (0.3 added up), which would give CE a huge finite value: CE is NaN then.
void rece_from_sums(const ReceSums& s, int n, bool actual_varies, float& re, float& term1,
                    float& term2, float& term3, float& ce) {
  const double dn = n;
  const double em = s.se / dn;
  const double fm = s.sf / dn;
  term1 = static_cast<float>(-s.sff / s.see);
  term2 = static_cast<float>(2.0 * dn * em * fm / s.see);
  term3 = static_cast<float>(2.0 * (s.sef - dn * em * fm) / s.see);
  re = term2 + term1 + term3;
  ce = actual_varies ? static_cast<float>(1.0 - s.sdd / (s.see - dn * (em * em)))
                     : std::numeric_limits<float>::quiet_NaN();
}

}  // namespace

void rece(const float* actual, const float* estimate, int n, float ref_mean, float& re,
          float& term1, float& term2, float& term3, float& ce) {
  const double c = ref_mean;
  ReceSums sums;
  bool varies = false;
  for (int i = 0; i < n; ++i) {
    add(sums, year_terms(actual[i], estimate[i], c));
    varies = varies || actual[i] != actual[0];
  }
  rece_from_sums(sums, n, varies, re, term1, term2, term3, ce);
}

namespace {

// Years of a series whose resamples all come from the stored stream below: the capacity of
// the calibration matrix that verify is given.
constexpr int kStreamYears = 200;
constexpr int kStreamLength = kBootstrapResamples * kStreamYears;

// The first kStreamLength values of the generator from kRandSeeds. crosval2 reseeds on every
// call, so every call with at most kStreamYears years draws exactly this prefix of the
// stream; it is built once (thread-safe static initialisation) and only read afterwards, so
// calls share no mutable state. It saves the generator's arithmetic on every call.
const float* seeded_stream() {
  static const std::vector<float> stream = [] {
    std::vector<float> v(kStreamLength);
    WichmannHill rand = kRandSeeds;
    random_fill(rand, v.data(), kStreamLength);
    return v;
  }();
  return stream.data();
}

}  // namespace

void crosval2(const float* actual, const float* estimate, int n, float ref_mean,
              float& median_re, float& median_ce) {
  if (n > kBootstrapMaxYears) {
    throw std::length_error("crosval2: more than 5000 years to resample");
  }
  const double c = ref_mean;
  // Each year's terms once; a resample adds up the terms of the years it draws, in draw
  // order, exactly as rece would on the resampled series.
  std::vector<YearTerms> terms(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) terms[i] = year_terms(actual[i], estimate[i], c);
  // The draws: the stored stream for short series, the generator itself for longer ones.
  // Either way the generator starts from its seeds on every call and runs on from one
  // resample to the next.
  const bool stored = n <= kStreamYears;
  std::vector<float> draws(stored ? 0 : static_cast<std::size_t>(n));
  WichmannHill rand = kRandSeeds;
  std::array<float, kBootstrapResamples> re_values;
  std::array<float, kBootstrapResamples> ce_values;
  const float en = static_cast<float>(n);
  for (int k = 0; k < kBootstrapResamples; ++k) {
    const float* u = nullptr;
    if (stored) {
      u = seeded_stream() + static_cast<std::size_t>(k) * n;
    } else {
      random_fill(rand, draws.data(), n);
      u = draws.data();
    }
    // 0-based year drawn, both series alike; en * u rounded up to n stays on the last year.
    auto year = [en, n](float draw) { return std::min(static_cast<int>(en * draw), n - 1); };
    ReceSums sums;
    for (int i = 0; i < n; ++i) add(sums, terms[year(u[i])]);
    // Whether the drawn actual values differ at all, looked at only when the sums leave (almost)
    // no spread about their mean, where a rounding residue could pass for one.
    bool varies = !(sums.see - n * ((sums.se / n) * (sums.se / n)) <= kResidue * sums.see);
    for (int i = 1; i < n && !varies; ++i) varies = actual[year(u[i])] != actual[year(u[0])];
    float re = 0.0f, t1 = 0.0f, t2 = 0.0f, t3 = 0.0f, ce = 0.0f;
    rece_from_sums(sums, n, varies, re, t1, t2, t3, ce);
    re_values[k] = std::isfinite(re) ? re : kMissing;
    ce_values[k] = std::isfinite(ce) ? ce : kMissing;
  }
  float upper = 0.0f, lower = 0.0f, spread = 0.0f, lo = 0.0f, hi = 0.0f;
  mfs(re_values.data(), kBootstrapResamples, median_re, upper, lower, spread, lo, hi);
  mfs(ce_values.data(), kBootstrapResamples, median_ce, upper, lower, spread, lo, hi);
}

void mfs(float* x0, int n, float& median, float& upper_hinge, float& lower_hinge,
         float& hinge_spread, float& minimum, float& maximum) {
  sort(n, x0);
  auto x = [x0](int k) { return x0[k - 1]; };  // x(1..n)
  const int h = n / 2;
  median = (x(h + 1) + x(n - h)) * 0.5f;
  const int m = (n + 1) / 2;
  const int q = m / 2;
  lower_hinge = (x(q + 1) + x(m - q)) * 0.5f;
  upper_hinge = (x(n - m + q + 1) + x(n - q)) * 0.5f;
  hinge_spread = upper_hinge - lower_hinge;
  minimum = x(1);
  maximum = x(n);
}

}  // namespace tavik
