// Tests of moment, indexx and acf: worked examples, ties, zero variance, a double-precision
// check of the autocorrelations and independence from the thread count.
#include "tavik/kernel/moments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/tavik_kernel/listing_capture.h"
#include "tests/tavik_kernel/thread_count.h"

namespace {

struct Moments {
  float mean, adev, sd, var, skew, kurt;
};

Moments run_moment(const std::vector<float>& x) {
  Moments m{};
  tavik::moment(x, static_cast<int>(x.size()), m.mean, m.adev, m.sd, m.var, m.skew, m.kurt);
  return m;
}

TEST(Moment, WorkedExampleOneToFour) {
  tavik_test::ListingCapture capture;
  const Moments m = run_moment({1, 2, 3, 4});
  EXPECT_EQ(capture.console(), "");
  EXPECT_EQ(m.mean, 2.5f);
  EXPECT_EQ(m.adev, 1.0f);
  EXPECT_NEAR(m.var, 1.6666666f, 1e-7);
  EXPECT_NEAR(m.sd, 1.2909944f, 1e-7);
  EXPECT_EQ(m.skew, 0.0f);
  EXPECT_NEAR(m.kurt, 10.25f / (4 * 1.6666666f * 1.6666666f) - 3, 1e-6);
  EXPECT_NEAR(m.kurt, -2.0775f, 1e-4);
}

TEST(Moment, MatchesDoubleComputationOnSkewedSeries) {
  std::mt19937 gen(4);
  std::exponential_distribution<float> dist(0.5f);
  std::vector<float> x(150);
  for (float& v : x) v = dist(gen);
  const Moments m = run_moment(x);
  double s = 0;
  for (float v : x) s += v;
  const double mean = s / x.size();
  double a = 0, s2 = 0, s3 = 0, s4 = 0;
  for (float v : x) {
    const double d = v - mean;
    a += std::fabs(d), s2 += d * d, s3 += d * d * d, s4 += d * d * d * d;
  }
  const double n = x.size(), var = s2 / (n - 1), sd = std::sqrt(var);
  EXPECT_NEAR(m.mean, mean, 1e-5 * mean);
  EXPECT_NEAR(m.adev, a / n, 1e-5);
  EXPECT_NEAR(m.var, var, 1e-5 * var);
  EXPECT_NEAR(m.skew, s3 / (n * sd * sd * sd), 1e-4);
  EXPECT_NEAR(m.kurt, s4 / (n * var * var) - 3, 1e-3);
  EXPECT_GT(m.skew, 0.5f);  // an exponential sample is right-skewed
}

// Fault: the third and fourth powers of the deviations were formed in 4 bytes, so a series
// in units of 1e9 or more (within the data bound of 1e15) gave a NaN skewness and kurtosis
// and infinities, and one of very small values (1e-12) lost them to underflow. Skewness and
// kurtosis do not depend on the scale: every scaled series has those of the series itself.
TEST(Moment, SkewAndKurtosisHoldAtEveryScaleOfTheData) {
  const std::vector<float> base{0.3f, 2.9f, 1.4f, -0.7f, 5.6f, 0.2f, 1.1f, -1.9f, 0.8f, 3.3f};
  const Moments m = run_moment(base);
  for (const float scale : {1e9f, 1e12f, 1e15f, 1e-12f, 1e-18f}) {
    std::vector<float> x = base;
    for (float& v : x) v *= scale;
    const Moments s = run_moment(x);
    EXPECT_NEAR(s.skew, m.skew, 1e-4f) << scale;
    EXPECT_NEAR(s.kurt, m.kurt, 1e-4f) << scale;
    EXPECT_NEAR(s.sd / scale, m.sd, 1e-5f * m.sd) << scale;
  }
}

TEST(Moment, ConstantSeriesHasNoSkewOrKurtosis) {
  tavik_test::ListingCapture capture("\n");
  const Moments m = run_moment({3.5f, 3.5f, 3.5f});
  EXPECT_EQ(capture.console(), "no skew or kurtosis when zero variance\n");
  EXPECT_EQ(m.mean, 3.5f);
  EXPECT_EQ(m.adev, 0.0f);
  EXPECT_EQ(m.var, 0.0f);
  EXPECT_EQ(m.sd, 0.0f);
  EXPECT_EQ(m.skew, 0.0f);
  EXPECT_EQ(m.kurt, 0.0f);
}

// Regression: a constant series whose sum does not divide back to the constant (0.1 thirteen
// times) left rounding residue in every deviation, so it got a tiny standard deviation, a
// skewness near +-1 and a kurtosis near -2 instead of the zero-variance pause and zeros.
TEST(Moment, ConstantSeriesWithInexactMeanHasZeroVariance) {
  struct Case {
    float value;
    int n;
  };
  for (const Case c : {Case{0.1f, 13}, Case{0.3f, 40}, Case{1.0f / 3, 150}, Case{7.7f, 3}}) {
    tavik_test::ListingCapture capture("\n");
    const Moments m = run_moment(std::vector<float>(c.n, c.value));
    EXPECT_EQ(capture.console(), "no skew or kurtosis when zero variance\n") << c.value;
    EXPECT_EQ(m.mean, c.value) << c.value << " x " << c.n;
    EXPECT_EQ(m.adev, 0.0f) << c.value;
    EXPECT_EQ(m.var, 0.0f) << c.value;
    EXPECT_EQ(m.sd, 0.0f) << c.value;
    EXPECT_EQ(m.skew, 0.0f) << c.value;
    EXPECT_EQ(m.kurt, 0.0f) << c.value;
  }
}

TEST(Moment, SingleValueGivesNaNSpread) {
  tavik_test::ListingCapture capture("\n");
  const Moments m = run_moment({7.0f});
  EXPECT_EQ(capture.console(), "N must be at least 2\n");  // no zero-variance pause follows
  EXPECT_EQ(m.mean, 7.0f);
  EXPECT_EQ(m.adev, 0.0f);
  EXPECT_TRUE(std::isnan(m.var));
  EXPECT_TRUE(std::isnan(m.sd));
  EXPECT_TRUE(std::isnan(m.skew));
  EXPECT_TRUE(std::isnan(m.kurt));
}

std::vector<int> run_indexx(const std::vector<float>& a) {
  std::vector<int> idx(a.size(), -1);
  tavik::indexx(static_cast<int>(a.size()), a, idx);
  return idx;
}

TEST(Indexx, WorkedExamplesAndTies) {
  struct Case {
    std::vector<float> array;
    std::vector<int> index;  // 0-based
  };
  const Case cases[] = {
      {{0.2f, 0.9f, 0.5f}, {1, 2, 0}},
      {{1.0f, 1.0f}, {1, 0}},
      {{0.5f, 0.5f, 0.9f}, {2, 1, 0}},
      {{4.0f}, {0}},
      {{2.0f, 2.0f, 2.0f, 2.0f}, {1, 2, 3, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(run_indexx(c.array), c.index);
  EXPECT_TRUE(run_indexx({}).empty());
}

TEST(Indexx, OrdersLargestFirstAndLeavesArray) {
  std::mt19937 gen(8);
  std::uniform_int_distribution<int> dist(0, 20);  // many ties
  for (int n : {2, 3, 7, 64, 301}) {
    std::vector<float> a(n);
    for (float& v : a) v = static_cast<float>(dist(gen)) * 0.25f;
    const std::vector<float> copy = a;
    const std::vector<int> idx = run_indexx(a);
    EXPECT_EQ(a, copy);
    std::vector<int> seen(n, 0);
    for (int k = 0; k < n; ++k) ++seen[idx[k]];
    EXPECT_EQ(seen, std::vector<int>(n, 1));
    for (int k = 1; k < n; ++k) EXPECT_GE(a[idx[k - 1]], a[idx[k]]);
  }
}

struct AcfResult {
  std::vector<float> r, pac, bound;
};

AcfResult run_acf(std::vector<float>& x, int m) {
  AcfResult a{std::vector<float>(m + 1, -9.0f), std::vector<float>(m + 1, -9.0f),
              std::vector<float>(m + 1, -9.0f)};
  tavik::acf(x, static_cast<int>(x.size()), m, a.r, a.pac, a.bound);
  return a;
}

std::vector<float> ar1_series(int n, float phi, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<float> e(0.0f, 1.0f);
  std::vector<float> x(n);
  float prev = 0;
  for (float& v : x) v = prev = phi * prev + e(gen) + 50.0f * (1 - phi) * 0;
  for (float& v : x) v += 50.0f;
  return x;
}

TEST(Acf, LagOneCallAndBounds) {
  std::vector<float> x = ar1_series(120, 0.6f, 3);
  const std::vector<float> copy = x;
  const AcfResult a = run_acf(x, 1);
  // Double-precision autocorrelations with divisor n at every lag.
  const int n = 120;
  double mean = 0;
  for (float v : copy) mean += v;
  mean /= n;
  double c0 = 0, c1 = 0, c2 = 0;
  for (int i = 0; i < n; ++i) c0 += (copy[i] - mean) * (copy[i] - mean);
  for (int i = 1; i < n; ++i) c1 += (copy[i] - mean) * (copy[i - 1] - mean);
  for (int i = 2; i < n; ++i) c2 += (copy[i] - mean) * (copy[i - 2] - mean);
  const double r1 = c1 / c0, r2 = c2 / c0;
  EXPECT_NEAR(a.r[0], r1, 1e-5);
  EXPECT_NEAR(a.r[1], r2, 1e-5);
  EXPECT_EQ(a.pac[0], a.r[0]);
  EXPECT_NEAR(a.pac[1], (r2 - r1 * r1) / (1 - r1 * r1), 1e-5);
  EXPECT_NEAR(a.bound[0], 2 / std::sqrt(120.0), 1e-7);
  EXPECT_NEAR(a.bound[1], 2 * std::sqrt(1 + 2 * r1 * r1) / std::sqrt(120.0), 1e-6);
  EXPECT_GT(a.r[0], 0.4f);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], copy[i], 1e-5f * std::fabs(copy[i]));
}

TEST(Acf, PartialsOfHigherOrderFollowDurbinLevinson) {
  std::vector<float> x = ar1_series(400, 0.5f, 12);
  const AcfResult a = run_acf(x, 4);
  // Yule-Walker in double: the last coefficient of the order-k fit is partial k.
  std::vector<double> r(a.r.begin(), a.r.end());
  for (int k = 1; k <= 5; ++k) {
    std::vector<double> phi(k + 1, 0.0), prev(k + 1, 0.0);
    for (int j = 1; j <= k; ++j) {
      double num = r[j - 1], den = 1;
      for (int i = 1; i < j; ++i) num -= prev[i] * r[j - i - 1], den -= prev[i] * r[i - 1];
      phi[j] = num / den;
      for (int i = 1; i < j; ++i) phi[i] = prev[i] - phi[j] * prev[j - i];
      prev = phi;
    }
    EXPECT_NEAR(a.pac[k - 1], phi[k], 1e-5) << "lag " << k;
  }
  EXPECT_NEAR(a.pac[0], 0.5f, 0.12f);
  for (int k = 2; k <= 5; ++k) EXPECT_LT(std::fabs(a.pac[k - 1]), 0.15f);
  for (int k = 2; k <= 5; ++k) EXPECT_GT(a.bound[k - 1], a.bound[k - 2]);
}

TEST(Acf, ZeroVarianceLeavesSeriesUnchanged) {
  std::vector<float> x(10, 0.3f);
  const AcfResult a = run_acf(x, 1);
  EXPECT_EQ(x, std::vector<float>(10, 0.3f));
  EXPECT_EQ(a.r, std::vector<float>({0.0f, 0.0f}));
  EXPECT_EQ(a.pac, std::vector<float>({0.0f, 0.0f}));
  EXPECT_NEAR(a.bound[0], 2 / std::sqrt(10.0f), 1e-7);
}

TEST(Acf, ResultsIndependentOfThreadCount) {
  const std::vector<float> x0 = ar1_series(500, 0.3f, 21);
  std::vector<AcfResult> results;
  for (int threads : tavik_test::kThreadCounts) {
    tavik_test::ThreadCount tc(threads);
    std::vector<float> x = x0;
    results.push_back(run_acf(x, 20));
  }
  for (std::size_t t = 1; t < results.size(); ++t) {
    EXPECT_EQ(results[t].r, results[0].r);
    EXPECT_EQ(results[t].pac, results[0].pac);
    EXPECT_EQ(results[t].bound, results[0].bound);
  }
}

}  // namespace
