// Pearson, Spearman and Kendall correlations and Welch's t-test (4-byte arithmetic in the
// textbook order of operations, so results are reproducible to the bit).
#include "tavik/kernel/correlation_measures.h"

#include <cmath>
#include <limits>

#include "tavik/kernel/heapsort.h"
#include "tavik/kernel/prob.h"

namespace tavik {

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
// 2^31: the first float that an int cannot hold.
constexpr float kIntLimit = 2147483648.0f;
}  // namespace

void pearsn(const float* x, const float* y, int n, float& r, float& a, float& b) {
  float sx = 0.0f;
  float sy = 0.0f;
  for (int i = 0; i < n; ++i) {
    sx += x[i];
    sy += y[i];
  }
  const float ax = sx / static_cast<float>(n);
  const float ay = sy / static_cast<float>(n);
  float sxx = 0.0f;
  float syy = 0.0f;
  float sxy = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float xt = x[i] - ax;
    const float yt = y[i] - ay;
    sxx += xt * xt;
    syy += yt * yt;
    sxy += xt * yt;
  }
  r = sxy / std::sqrt(sxx * syy);
  const float nm1 = static_cast<float>(n - 1);
  b = std::sqrt(syy / nm1) / std::sqrt(sxx / nm1) * r;
  a = ay - b * ax;
}

void crank(int n, float* w0, float& s) {
  auto w = [w0](int k) -> float& { return w0[k - 1]; };  // w(1..n)
  s = 0.0f;
  int j = 1;
  while (j < n) {
    if (w(j + 1) != w(j)) {
      w(j) = static_cast<float>(j);
      ++j;
      continue;
    }
    int jt = j + 1;
    while (jt <= n && w(jt) == w(j)) ++jt;
    const float rank = static_cast<float>(j + jt - 1) * 0.5f;
    for (int ji = j; ji <= jt - 1; ++ji) w(ji) = rank;
    const float t = static_cast<float>(jt - j);
    s = s + t * t * t - t;
    j = jt;
  }
  if (j == n) w(n) = static_cast<float>(n);
}

void spear(const float* x, const float* y, int n, float* work1, float* work2, float& d,
           float& zd, float& probd, float& rs, float& t, float& probrs) {
  for (int i = 0; i < n; ++i) {
    work1[i] = x[i];
    work2[i] = y[i];
  }
  float sf = 0.0f;
  float sg = 0.0f;
  sort2(n, work1, work2);
  crank(n, work1, sf);
  sort2(n, work2, work1);
  crank(n, work2, sg);
  d = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float diff = work1[i] - work2[i];
    d += diff * diff;
  }

  // Normal deviate of d about its expectation under independence (ties corrected).
  const float en = static_cast<float>(n);
  const float en3n = en * en * en - en;
  const float aved = en3n / 6.0f - (sf + sg) / 12.0f;
  const float fac = (1.0f - sf / en3n) * (1.0f - sg / en3n);
  const float vard = (en - 1.0f) * (en * en) * ((en + 1.0f) * (en + 1.0f)) / 36.0f * fac;
  zd = (d - aved) / std::sqrt(vard);
  probd = prob(3, zd, 0, 0);

  // Tie-corrected rank correlation: each tie group of t values lowers the sum of squared
  // ranks by (t^3 - t)/12, and the two rank variances scale by sqrt(fac).
  if (!(fac > 0.0f)) {
    // Every rank of one series tied (fac = 0): there is no rank correlation.
    rs = std::numeric_limits<float>::quiet_NaN();
    t = rs;
    probrs = rs;
    return;
  }
  rs = (1.0f - (6.0f / en3n) * (d + (sf + sg) / 12.0f)) / std::sqrt(fac);
  if (en - 2.0f <= 0.0f) {
    // Two pairs leave no degrees of freedom: no test (prob gives 1 for zero of them).
    t = 0.0f;
    probrs = 1.0f;
    return;
  }
  const float one_minus = (1.0f - rs) * (1.0f + rs);
  if (!(one_minus > 0.0f)) {
    // Perfect rank agreement (or reversal): t is infinite and its probability is the limit 0
    // that prob gives a very large statistic.
    t = std::copysign(kInf, rs);
    probrs = 0.0f;
    return;
  }
  t = std::sqrt((en - 2.0f) / one_minus) * rs;
  probrs = prob(2, t, static_cast<int>(en - 2.0f), 0);
}

void kendl1(const float* x, const float* y, int n, float& tau, float& z, float& p) {
  int pairs_x = 0;
  int pairs_y = 0;
  int score = 0;
  for (int j = 0; j < n - 1; ++j) {
    const float xj = x[j];
    const float yj = y[j];
    // Branch-free integer counts of one row of pairs: their sums do not depend on the order,
    // so the loop may run in vector lanes.
    int px = 0;
    int py = 0;
    int sc = 0;
#pragma omp simd reduction(+ : px, py, sc)
    for (int k = j + 1; k < n; ++k) {
      const float a1 = xj - x[k];
      const float a2 = yj - y[k];
      const float aa = a1 * a2;
      const int both = aa != 0.0f;
      px += both | (a1 != 0.0f);
      py += both | (a2 != 0.0f);
      sc += 2 * (aa > 0.0f) - both;  // +1 when aa > 0, -1 for any other nonzero aa
    }
    pairs_x += px;
    pairs_y += py;
    score += sc;
  }
  tau = static_cast<float>(score) /
        std::sqrt(static_cast<float>(pairs_y) * static_cast<float>(pairs_x));
  const float en = static_cast<float>(n);
  const float var = (4.0f * en + 10.0f) / (9.0f * en * (en - 1.0f));
  z = tau / std::sqrt(var);
  // No untied pair in one series leaves tau undefined (0/0): no probability either.
  p = std::isnan(z) ? z : prob(3, z, 0, 0);
}

void avevar(const float* x, int n, float& ave, float& var) {
  float s = 0.0f;
  for (int i = 0; i < n; ++i) s += x[i];
  ave = s / static_cast<float>(n);
  var = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float dev = x[i] - ave;
    var += dev * dev;
  }
  var = var / static_cast<float>(n - 1);
}

void tutest(const float* sample1, int count1, const float* sample2, int count2, float& t,
            float& p) {
  float mean1 = 0.0f;
  float var1 = 0.0f;
  float mean2 = 0.0f;
  float var2 = 0.0f;
  avevar(sample1, count1, mean1, var1);
  avevar(sample2, count2, mean2, var2);
  const float e1 = var1 / static_cast<float>(count1);
  const float e2 = var2 / static_cast<float>(count2);
  if (e1 + e2 == 0.0f) {
    // No variance in either sample: the means are equal (t = 0, probability 1, as prob gives
    // for a zero statistic) or differ beyond any doubt (the limit of a large t).
    const float diff = mean1 - mean2;
    t = diff == 0.0f ? 0.0f : std::copysign(kInf, diff);
    p = diff == 0.0f ? 1.0f : 0.0f;
    return;
  }
  t = (mean1 - mean2) / std::sqrt(e1 + e2);
  const float nu1 = static_cast<float>(count1 - 1);
  const float nu2 = static_cast<float>(count2 - 1);
  const float squares = e1 * e1 / nu1 + e2 * e2 / nu2;
  float df = (e1 + e2) * (e1 + e2) / squares;
  if (!std::isfinite(df) || squares < std::numeric_limits<float>::min()) {
    // Welch-Satterthwaite degrees of freedom from each sample's share of the variance of the
    // difference: the same value, but free of the squares of e1 and e2, which lose their
    // digits below the smallest normal float for values around 1e-11 and underflow to 0
    // around 1e-20 (0/0).
    const float w1 = e1 / (e1 + e2);
    const float w2 = e2 / (e1 + e2);
    df = 1.0f / (w1 * w1 / nu1 + w2 * w2 / nu2);
  }
  // A non-finite sample (or a single value) leaves t or the degrees of freedom undefined: no
  // probability then. Otherwise df lies between the smaller and the sum of count - 1.
  if (std::isnan(t) || !(df >= 0.0f && df < kIntLimit)) {
    p = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  p = prob(2, t, static_cast<int>(df), 0);
}

}  // namespace tavik
