// RE, CE, their bootstrap medians, the five-number summary and the Wichmann-Hill generator.
#include "tavik/kernel/rece.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "tavik/kernel/heapsort.h"

namespace tavik {

namespace {
constexpr float kMissing = -999.0f;  // a resample statistic without a value
}  // namespace

float random(WichmannHill& rand) {
  // Products stay below 2^31: 171 * 30268 etc. Seeds are kept non-negative.
  rand.s1 = 171 * rand.s1 % 30269;
  rand.s2 = 172 * rand.s2 % 30307;
  rand.s3 = 170 * rand.s3 % 30323;
  if (rand.s1 < 0) rand.s1 += 30269;
  if (rand.s2 < 0) rand.s2 += 30307;
  if (rand.s3 < 0) rand.s3 += 30323;
  const float r = static_cast<float>(rand.s2) / 30307.0f +
                  static_cast<float>(rand.s1) / 30269.0f +
                  static_cast<float>(rand.s3) / 30323.0f;
  return r - std::trunc(r);
}

void rece(const float* actual, const float* estimate, int n, float ref_mean, float& re,
          float& term1, float& term2, float& term3, float& ce) {
  const double c = ref_mean;
  double se = 0.0, see = 0.0, sf = 0.0, sff = 0.0, sef = 0.0, sdd = 0.0;
  for (int i = 0; i < n; ++i) {
    const double e = static_cast<double>(actual[i]) - c;
    const double f = static_cast<double>(estimate[i]) - c;
    se += e;
    see += e * e;
    sf += f;
    sff += f * f;
    sef += e * f;
    sdd += (e - f) * (e - f);
  }
  const double dn = n;
  const double em = se / dn;
  const double fm = sf / dn;
  term1 = static_cast<float>(-sff / see);
  term2 = static_cast<float>(2.0 * dn * em * fm / see);
  term3 = static_cast<float>(2.0 * (sef - dn * em * fm) / see);
  re = term2 + term1 + term3;
  ce = static_cast<float>(1.0 - sdd / (see - dn * (em * em)));
}

void crosval2(const float* actual, const float* estimate, int n, float ref_mean,
              float& median_re, float& median_ce) {
  if (n > kBootstrapMaxYears) {
    throw std::length_error("crosval2: more than 5000 years to resample");
  }
  WichmannHill rand = kRandSeeds;
  std::vector<float> boot_actual(static_cast<std::size_t>(n));
  std::vector<float> boot_estimate(static_cast<std::size_t>(n));
  std::array<float, kBootstrapResamples> re_values;
  std::array<float, kBootstrapResamples> ce_values;
  const float en = static_cast<float>(n);
  for (int k = 0; k < kBootstrapResamples; ++k) {
    for (int i = 0; i < n; ++i) {
      const float u = random(rand);
      int j = static_cast<int>(en * u);  // 0-based year drawn, both series alike
      if (j >= n) j = n - 1;  // en * u rounded up to n: stay on the last year
      boot_actual[i] = actual[j];
      boot_estimate[i] = estimate[j];
    }
    float re = 0.0f, t1 = 0.0f, t2 = 0.0f, t3 = 0.0f, ce = 0.0f;
    rece(boot_actual.data(), boot_estimate.data(), n, ref_mean, re, t1, t2, t3, ce);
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
