// Tests of RE and CE, their bootstrap medians, the five-number summary and the generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "tavik/kernel/rece.h"

namespace tavik {
namespace {

struct ReCe {
  float re, t1, t2, t3, ce;
};

ReCe run_rece(const std::vector<float>& actual, const std::vector<float>& estimate,
              float ref_mean) {
  ReCe o{};
  rece(actual.data(), estimate.data(), static_cast<int>(actual.size()), ref_mean, o.re, o.t1,
       o.t2, o.t3, o.ce);
  return o;
}

double sum_sq(const std::vector<float>& a, const std::vector<float>& b) {
  double s = 0;
  for (std::size_t i = 0; i < a.size(); ++i) s += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  return s;
}
double sum_sq_about(const std::vector<float>& a, double m) {
  double s = 0;
  for (float v : a) s += (v - m) * (v - m);
  return s;
}
double mean_of(const std::vector<float>& a) {
  double s = 0;
  for (float v : a) s += v;
  return s / static_cast<double>(a.size());
}

const std::vector<float> kActual = {0.9f, 1.4f, 0.7f, 1.1f, 1.6f, 0.5f, 1.2f, 0.8f, 1.3f, 1.0f};

TEST(Rece, PerfectEstimates) {
  const ReCe o = run_rece(kActual, kActual, 0.95f);
  EXPECT_NEAR(o.t1, -1.0f, 1e-6);
  EXPECT_NEAR(o.t2 + o.t3, 2.0f, 1e-6);
  EXPECT_NEAR(o.re, 1.0f, 1e-6);
  EXPECT_EQ(o.ce, 1.0f);
}

TEST(Rece, EstimatesAtTheReferenceMean) {
  const std::vector<float> est(kActual.size(), 0.95f);
  const ReCe o = run_rece(kActual, est, 0.95f);
  EXPECT_EQ(o.t1, 0.0f);
  EXPECT_EQ(o.t2, 0.0f);
  EXPECT_EQ(o.t3, 0.0f);
  EXPECT_EQ(o.re, 0.0f);
}

TEST(Rece, EstimatesAtTheOwnMean) {
  const float m = static_cast<float>(mean_of(kActual));
  const std::vector<float> est(kActual.size(), m);
  for (float ref : {m, 0.8f, 1.25f}) {
    const ReCe o = run_rece(kActual, est, ref);
    EXPECT_NEAR(o.ce, 0.0f, 1e-6);
    const double want = 1 - sum_sq_about(kActual, m) / sum_sq_about(kActual, ref);
    EXPECT_NEAR(o.re, want, 1e-6);
  }
}

// RE = 1 - SSE / SS about the reference mean; CE = 1 - SSE / SS about the actual mean; and
// RE >= CE, since no mean has a smaller sum of squares than the series' own.
TEST(Rece, ReAndCeIdentities) {
  std::vector<float> est;
  for (std::size_t i = 0; i < kActual.size(); ++i) {
    est.push_back(0.6f * kActual[i] + 0.4f + 0.15f * std::sin(2.1f * static_cast<float>(i)));
  }
  const double sse = sum_sq(kActual, est);
  for (float ref : {0.7f, 0.95f, 1.05f, 1.5f, -3.0f}) {
    const ReCe o = run_rece(kActual, est, ref);
    EXPECT_NEAR(o.re, 1 - sse / sum_sq_about(kActual, ref), 2e-6) << ref;
    EXPECT_NEAR(o.ce, 1 - sse / sum_sq_about(kActual, mean_of(kActual)), 2e-6) << ref;
    EXPECT_GE(o.re, o.ce - 1e-6f) << ref;
    EXPECT_NEAR(o.re, o.t2 + o.t1 + o.t3, 1e-6);
  }
}

TEST(Rece, HandCase) {
  // actual (1, 2, 3), estimate (1, 3, 2), ref 1: SSE = 2, SS about 1 = 5, about 2 = 2.
  const ReCe o = run_rece({1, 2, 3}, {1, 3, 2}, 1.0f);
  EXPECT_NEAR(o.re, 1 - 2.0f / 5.0f, 1e-6);
  EXPECT_NEAR(o.ce, 0.0f, 1e-6);
  // e = (0, 1, 2), f = (0, 2, 1): term1 = -(0 + 4 + 1)/5, term2 = 2 * 3 * 1 * 1 / 5.
  EXPECT_NEAR(o.t1, -1.0f, 1e-6);
  EXPECT_NEAR(o.t2, 1.2f, 1e-6);
  EXPECT_NEAR(o.t3, 0.4f, 1e-6);  // Sef = 0*0 + 1*2 + 2*1 = 4, so 2 (4 - 3) / 5
}

TEST(Random, FirstValuesFromTheSeeds) {
  WichmannHill rand = kRandSeeds;
  EXPECT_NEAR(random(rand), 0.6247106f, 1e-7);
  EXPECT_EQ(rand.s1, 17640);
  EXPECT_EQ(rand.s2, 6870);
  EXPECT_EQ(rand.s3, 24721);
  EXPECT_NEAR(random(rand), 0.2369213f, 1e-7);
  EXPECT_NEAR(random(rand), 0.9090719f, 1e-7);
  // With 10 years the first resampled year is year 7.
  WichmannHill again = kRandSeeds;
  EXPECT_EQ(static_cast<int>(10.0f * random(again)) + 1, 7);
}

TEST(Random, StaysInTheUnitInterval) {
  WichmannHill rand = kRandSeeds;
  for (int i = 0; i < 100000; ++i) {
    const float u = random(rand);
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
  }
}

TEST(Random, QuotientsThroughTheReciprocalAreTheQuotients) {
  for (const std::int32_t m : {30269, 30307, 30323}) {
    const double reciprocal = 1.0 / m;
    for (std::int32_t s = 0; s < m; ++s) {
      ASSERT_EQ(seed_quotient(s, reciprocal), static_cast<float>(s) / static_cast<float>(m))
          << s << " / " << m;
    }
  }
}

TEST(Random, FillGivesTheSuccessiveValues) {
  for (int count : {0, 1, 7, 8, 9, 16, 23, 200, 1001}) {
    WichmannHill one = kRandSeeds;
    WichmannHill many = kRandSeeds;
    random(one);  // start somewhere else than at the seeds, too
    random(many);
    std::vector<float> filled(static_cast<std::size_t>(count) + 1, -1.0f);
    random_fill(many, filled.data(), count);
    for (int i = 0; i < count; ++i) ASSERT_EQ(filled[i], random(one)) << count << " " << i;
    EXPECT_EQ(filled[count], -1.0f);
    EXPECT_EQ(many.s1, one.s1);
    EXPECT_EQ(many.s2, one.s2);
    EXPECT_EQ(many.s3, one.s3);
  }
}

TEST(Mfs, MedianHingesAndExtremes) {
  std::vector<float> x;
  for (int i = 301; i >= 1; --i) x.push_back(static_cast<float>((i * 37) % 301));
  float med, up, lo, spread, mn, mx;
  mfs(x.data(), 301, med, up, lo, spread, mn, mx);
  EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
  EXPECT_EQ(med, x[150]);
  EXPECT_EQ(lo, x[75]);
  EXPECT_EQ(up, x[225]);
  EXPECT_EQ(spread, up - lo);
  EXPECT_EQ(mn, 0.0f);
  EXPECT_EQ(mx, 300.0f);
  // Even count: the mean of the two middle values.
  std::vector<float> e = {4, 1, 3, 2};
  mfs(e.data(), 4, med, up, lo, spread, mn, mx);
  EXPECT_EQ(med, 2.5f);
  EXPECT_EQ(lo, 1.5f);
  EXPECT_EQ(up, 3.5f);
}

TEST(Crosval2, SameInputsSameMedians) {
  std::vector<float> est;
  for (std::size_t i = 0; i < kActual.size(); ++i) est.push_back(0.5f * kActual[i] + 0.5f);
  float re1, ce1, re2, ce2;
  crosval2(kActual.data(), est.data(), 10, 1.0f, re1, ce1);
  WichmannHill other{1, 2, 3};
  for (int i = 0; i < 17; ++i) random(other);
  crosval2(kActual.data(), est.data(), 10, 1.0f, re2, ce2);
  EXPECT_EQ(re1, re2);
  EXPECT_EQ(ce1, ce2);
  EXPECT_GE(re1, ce1 - 0.2f);
  EXPECT_LT(re1, 1.0f);
}

// Reference bootstrap: the same draws from random(), RE and CE of each resample in 8-byte
// arithmetic from their definitions, the 151st smallest of each.
std::pair<float, float> reference_medians(const std::vector<float>& actual,
                                          const std::vector<float>& est, float ref) {
  const int n = static_cast<int>(actual.size());
  WichmannHill rand = kRandSeeds;
  std::vector<float> res, ces;
  for (int k = 0; k < kBootstrapResamples; ++k) {
    std::vector<float> a, e;
    for (int i = 0; i < n; ++i) {
      const int j = static_cast<int>(static_cast<float>(n) * random(rand));
      a.push_back(actual[j]);
      e.push_back(est[j]);
    }
    const double m = mean_of(a);
    const double sse = sum_sq(a, e);
    res.push_back(static_cast<float>(1 - sse / sum_sq_about(a, ref)));
    ces.push_back(sum_sq_about(a, m) > 0 ? static_cast<float>(1 - sse / sum_sq_about(a, m))
                                         : -999.0f);
  }
  std::sort(res.begin(), res.end());
  std::sort(ces.begin(), ces.end());
  return {res[150], ces[150]};
}

TEST(Crosval2, MedianOfTheResamples) {
  // 10 and 200 years draw from the stored stream, 201 and 250 years from the generator.
  for (int n : {10, 200, 201, 250}) {
    std::vector<float> actual, est;
    for (int i = 0; i < n; ++i) {
      actual.push_back(kActual[i % 10] + 0.01f * static_cast<float>(i % 7));
      est.push_back(0.7f * actual.back() + 0.3f + 0.1f * std::cos(static_cast<float>(i)));
    }
    const auto [want_re, want_ce] = reference_medians(actual, est, 1.0f);
    float med_re, med_ce;
    crosval2(actual.data(), est.data(), n, 1.0f, med_re, med_ce);
    EXPECT_NEAR(med_re, want_re, 1e-5) << n;
    EXPECT_NEAR(med_ce, want_ce, 1e-5) << n;
  }
}

// Fault: a resample that repeats one actual value has no CE (0/0 or x/0); its infinity or NaN
// went into the sort and could come out as the median.
TEST(Crosval2UndefinedResamples, CountAsMissingAtTheBottom) {
  // Two years: about half of the resamples repeat one year.
  const float actual[] = {1.0f, 2.0f}, est[] = {1.2f, 1.7f};
  float med_re, med_ce;
  crosval2(actual, est, 2, 1.5f, med_re, med_ce);
  EXPECT_TRUE(std::isfinite(med_re));
  EXPECT_TRUE(std::isfinite(med_ce));
  EXPECT_TRUE(med_ce == -999.0f || med_ce > -10.0f);
  // Constant actual values: no CE in any resample, so the median CE is the missing value.
  const float flat[] = {3, 3, 3, 3, 3, 3};
  const float guess[] = {2.9f, 3.2f, 3.0f, 3.1f, 2.8f, 3.3f};
  crosval2(flat, guess, 6, 2.0f, med_re, med_ce);
  EXPECT_TRUE(std::isfinite(med_re));
  EXPECT_EQ(med_ce, -999.0f);
}

// The bootstrap as the generator itself gives it: the draws from random() in order, the
// resampled series, rece on each, a resample without a value counted as -999, mfs.
std::pair<float, float> direct_medians(const float* actual, const float* est, int n, float ref) {
  WichmannHill rand = kRandSeeds;
  std::vector<float> res(kBootstrapResamples), ces(kBootstrapResamples);
  std::vector<float> a(static_cast<std::size_t>(n)), e(static_cast<std::size_t>(n));
  for (int k = 0; k < kBootstrapResamples; ++k) {
    for (int i = 0; i < n; ++i) {
      const int j = static_cast<int>(static_cast<float>(n) * random(rand));
      a[i] = actual[j];
      e[i] = est[j];
    }
    float re, t1, t2, t3, ce;
    rece(a.data(), e.data(), n, ref, re, t1, t2, t3, ce);
    res[k] = std::isfinite(re) ? re : -999.0f;
    ces[k] = std::isfinite(ce) ? ce : -999.0f;
  }
  float med_re, med_ce, up, lo, spread, mn, mx;
  mfs(res.data(), kBootstrapResamples, med_re, up, lo, spread, mn, mx);
  mfs(ces.data(), kBootstrapResamples, med_ce, up, lo, spread, mn, mx);
  return {med_re, med_ce};
}

std::pair<std::vector<float>, std::vector<float>> wavy_pair(int n) {
  std::vector<float> actual, est;
  for (int i = 0; i < n; ++i) {
    actual.push_back(std::sin(0.61f * static_cast<float>(i)) + 0.02f * static_cast<float>(i % 9));
    est.push_back(0.6f * actual.back() + 0.25f * std::cos(1.9f * static_cast<float>(i)));
  }
  return {actual, est};
}

// The stored stream of draws (short series) and the generator run on the spot (long series)
// give, bit for bit, what the generator itself gives, for every length on both sides of the
// stored stream's 200 years.
TEST(Crosval2StoredStream, IdenticalToTheGeneratorForEveryLength) {
  std::vector<int> lengths;
  for (int n = 1; n <= 240; ++n) lengths.push_back(n);
  lengths.insert(lengths.end(), {399, 1000, 5000});
  for (int n : lengths) {
    const auto [actual, est] = wavy_pair(n);
    const auto [want_re, want_ce] = direct_medians(actual.data(), est.data(), n, 0.1f);
    float med_re, med_ce;
    crosval2(actual.data(), est.data(), n, 0.1f, med_re, med_ce);
    ASSERT_EQ(med_re, want_re) << n;
    ASSERT_EQ(med_ce, want_ce) << n;
  }
}

TEST(Crosval2StoredStream, ConcurrentCallsGiveTheSerialMedians) {
  const std::vector<int> lengths = {2, 3, 7, 50, 199, 200, 201, 230};
  std::vector<std::pair<float, float>> serial(lengths.size()), parallel(lengths.size());
  for (std::size_t k = 0; k < lengths.size(); ++k) {
    const auto [actual, est] = wavy_pair(lengths[k]);
    crosval2(actual.data(), est.data(), lengths[k], 0.2f, serial[k].first, serial[k].second);
  }
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < lengths.size(); ++k) {
    threads.emplace_back([&, k] {
      const auto [actual, est] = wavy_pair(lengths[k]);
      for (int rep = 0; rep < 3; ++rep) {
        crosval2(actual.data(), est.data(), lengths[k], 0.2f, parallel[k].first,
                 parallel[k].second);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(parallel, serial);
}

// Fault: constant actual values whose sums do not cancel exactly (0.3 added up in 8-byte
// reals) left See - n em^2 a rounding residue instead of 0, so CE came out as a huge finite
// number (1.5e13) instead of no value, in rece and in every bootstrap resample.
TEST(ReceConstantActualValues, HaveNoCe) {
  for (float c : {0.3f, 0.7f, 1.1f, 3.7f, 13.37f}) {
    for (int n : {10, 17, 30}) {
      std::vector<float> actual(static_cast<std::size_t>(n), c), est;
      for (int i = 0; i < n; ++i) est.push_back(c + 0.01f * static_cast<float>((i * 7) % 5 - 2));
      const ReCe o = run_rece(actual, est, 0.1f);
      EXPECT_TRUE(std::isnan(o.ce)) << c << " " << n << ": " << o.ce;
      EXPECT_TRUE(std::isfinite(o.re)) << c << " " << n;
      float med_re, med_ce;
      crosval2(actual.data(), est.data(), n, 0.1f, med_re, med_ce);
      EXPECT_EQ(med_ce, -999.0f) << c << " " << n;
      EXPECT_TRUE(std::isfinite(med_re) && med_re != -999.0f) << c << " " << n;
    }
  }
}

TEST(Crosval2, CapacityIsChecked) {
  std::vector<float> big(kBootstrapMaxYears + 1, 1.0f);
  float re, ce;
  EXPECT_THROW(crosval2(big.data(), big.data(), kBootstrapMaxYears + 1, 0.0f, re, ce),
               std::length_error);
}

}  // namespace
}  // namespace tavik
