// Tests of verify: the statistics vector against an independent computation, the worked
// examples, degenerate inputs, the pair matrix on exit, and the long listing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <thread>
#include <vector>

#include "gen/verify_expected.h"
#include "tavik/kernel/matrix.h"
#include "tavik/kernel/verify.h"

namespace tavik {
namespace {

using Stats = std::array<float, kStatCount>;

// A pair matrix of 200 rows (the driver's calibration matrix) with the series in columns 0, 1.
struct VerifyRun {
  Matrix<float> pair{200, 7, 0.0f};
  Matrix<float> corr{6, 6, 0.0f};
  std::array<float, 2> means{}, sds{};
  Stats stats{};

  VerifyRun(const std::vector<float>& actual, const std::vector<float>& estimate) {
    for (std::size_t i = 0; i < actual.size(); ++i) {
      pair(static_cast<int>(i), 0) = actual[i];
      pair(static_cast<int>(i), 1) = estimate[i];
    }
  }
  const Stats& run(float actual_mean, int first_count, int first_year1, int second_count = 0,
                   int first_year2 = 0, char length = 'S', int list_unit = 6) {
    verify(pair.view(), actual_mean, first_count, first_year1, second_count, first_year2, means,
           sds, corr.view(), length, list_unit, stats);
    return stats;
  }
};

std::vector<float> to_vector(const auto& a) { return std::vector<float>(a.begin(), a.end()); }

void expect_all_finite(const Stats& s, const char* what) {
  for (int k = 0; k < kStatCount; ++k) EXPECT_TRUE(std::isfinite(s[k])) << what << " element " << k + 1;
}

void expect_matches(const Stats& got, const std::array<double, 19>& want, const char* what) {
  for (int k = 0; k < kStatCount; ++k) {
    const double tol = 2e-6 + 2e-4 * std::fabs(want[k]);
    EXPECT_NEAR(got[k], want[k], tol) << what << " element " << k + 1;
  }
}

TEST(Verify, OneBlockMatchesIndependentComputation) {
  VerifyRun v(to_vector(verify_expected::kActual), to_vector(verify_expected::kEstimate));
  expect_matches(v.run(verify_expected::kRefMean, 12, 1901), verify_expected::kStats, "one block");
}

TEST(Verify, TwoBlocksMatchIndependentComputation) {
  // The statistics are taken over both blocks together: the same vector as one block.
  VerifyRun v(to_vector(verify_expected::kActual), to_vector(verify_expected::kEstimate));
  expect_matches(v.run(verify_expected::kRefMean, 5, 1901, 7, 1950), verify_expected::kStats,
                 "two blocks");
}

TEST(Verify, ShortSeriesMatchesIndependentComputation) {
  // Five years with no zero-or-negative cross product: the cross-products test is missing.
  VerifyRun v(to_vector(verify_expected::kActual), to_vector(verify_expected::kEstimate));
  expect_matches(v.run(verify_expected::kRefMean, 5, 1901), verify_expected::kStatsFirstFive,
                 "five years");
}

TEST(Verify, PairMatrixOnExit) {
  const auto actual = to_vector(verify_expected::kActual);
  const auto estimate = to_vector(verify_expected::kEstimate);
  VerifyRun v(actual, estimate);
  v.run(0.1f, 4, 1800, 8, 1900);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(v.pair(i, 0), actual[i]);
    EXPECT_EQ(v.pair(i, 1), estimate[i]);
    EXPECT_EQ(v.pair(i, 2), actual[i] - estimate[i]);
  }
  EXPECT_NEAR(v.means[0], 0.2146667f, 1e-6);  // A, the actual mean over all the years
}

TEST(Verify, SignTestWorkedExamples) {
  // Ten years, eight positive cross products: z = (8 - 0.5 - 5) / (sqrt(10)/2) = 1.581.
  std::vector<float> actual, estimate;
  for (int i = 1; i <= 10; ++i) actual.push_back(static_cast<float>(i));
  estimate = actual;
  estimate[0] = 10;
  estimate[9] = 1;
  VerifyRun v(actual, estimate);
  const Stats& s = v.run(5.5f, 10, 1900);
  EXPECT_EQ(s[kStatSignPlus], 8.0f);
  EXPECT_EQ(s[kStatSignMinus], 2.0f);
  EXPECT_NEAR(s[kStatSignProb], 0.0569f, 2e-4);

  // Three positive of ten: z is negative and the probability is 1.
  for (int i = 1; i <= 10; ++i) estimate[i - 1] = (i <= 2 || i == 10) ? i : 11.0f - i;
  VerifyRun w(actual, estimate);
  const Stats& s3 = w.run(5.5f, 10, 1900);
  EXPECT_EQ(s3[kStatSignPlus], 3.0f);
  EXPECT_EQ(s3[kStatSignMinus], 7.0f);
  EXPECT_EQ(s3[kStatSignProb], 1.0f);
}

TEST(Verify, PerfectEstimates) {
  const auto actual = to_vector(verify_expected::kActual);
  VerifyRun v(actual, actual);
  const Stats& s = v.run(0.3f, 12, 1900);
  EXPECT_NEAR(s[kStatRe], 1.0f, 1e-6);
  EXPECT_EQ(s[kStatCe], 1.0f);
  EXPECT_EQ(s[kStatMeanDiff], 0.0f);
  EXPECT_EQ(s[kStatMeanDiffProb], 1.0f);
  EXPECT_NEAR(s[kStatPearsonR], 1.0f, 1e-6);
  EXPECT_EQ(s[kStatPearsonProb], 0.0f);
  EXPECT_EQ(s[kStatSpearmanR], 1.0f);  // actual has a tie: the tie-corrected rs is 1
  EXPECT_EQ(s[kStatSpearmanProb], 0.0f);
  EXPECT_EQ(s[kStatKendallTau], 1.0f);
  expect_all_finite(s, "perfect");
}

TEST(Verify, SameVectorOnEveryCall) {
  VerifyRun v(to_vector(verify_expected::kActual), to_vector(verify_expected::kEstimate));
  const Stats first = v.run(0.15f, 12, 1900);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(v.run(0.15f, 12, 1900), first);
}

// verify keeps no state between calls: many threads verifying at once get the serial results.
TEST(Verify, ConcurrentCallsGiveTheSerialResults) {
  constexpr int kSeries = 16;
  std::vector<std::vector<float>> actual(kSeries), estimate(kSeries);
  std::vector<Stats> serial(kSeries), parallel(kSeries);
  for (int k = 0; k < kSeries; ++k) {
    for (int i = 0; i < 60 + k; ++i) {
      actual[k].push_back(std::sin(0.37f * i + k) + 0.01f * i);
      estimate[k].push_back(0.7f * actual[k].back() + 0.3f * std::cos(1.7f * i * (k + 1)));
    }
    VerifyRun v(actual[k], estimate[k]);
    serial[k] = v.run(0.05f, 30, 1900, 30 + k, 1960);
  }
  std::vector<std::thread> threads;
  for (int k = 0; k < kSeries; ++k) {
    threads.emplace_back([&, k] {
      for (int rep = 0; rep < 5; ++rep) {
        VerifyRun v(actual[k], estimate[k]);
        parallel[k] = v.run(0.05f, 30, 1900, 30 + k, 1960);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(parallel, serial);
}

// Fault: a constant actual series, a perfect (or perfectly reversed) reconstruction, too few
// cross products of one sign and two-year calls put infinities and NaN into the statistics
// vector, where the tables printed them as plausible numbers. Each now holds the test's
// neutral value or the missing value -999.
TEST(VerifyDegenerateInputs, ConstantActualValues) {
  const std::vector<float> actual(10, 2.0f);
  const std::vector<float> estimate = {1.9f, 2.2f, 2.0f, 2.1f, 1.8f, 2.3f, 1.95f, 2.05f, 2.4f, 1.7f};
  VerifyRun v(actual, estimate);
  const Stats& s = v.run(1.5f, 10, 1900);
  expect_all_finite(s, "constant actual");
  for (int k : {kStatPearsonR, kStatPearsonProb, kStatRobustR, kStatRobustProb, kStatSpearmanR,
                kStatSpearmanProb, kStatKendallTau, kStatKendallProb, kStatCe, kStatMedianCe,
                kStatXprodT, kStatXprodProb}) {
    EXPECT_EQ(s[k], kStatMissing) << "element " << k + 1;
  }
  EXPECT_NE(s[kStatRe], kStatMissing);  // the reference mean differs from the constant
  EXPECT_NE(s[kStatMedianRe], kStatMissing);
  EXPECT_EQ(s[kStatSignPlus], 0.0f);
  EXPECT_EQ(s[kStatSignMinus], 10.0f);
}

TEST(VerifyDegenerateInputs, ConstantActualAtTheReferenceMean) {
  const std::vector<float> actual(6, 2.0f);
  const std::vector<float> estimate = {1.9f, 2.2f, 2.0f, 2.1f, 1.8f, 2.3f};
  VerifyRun v(actual, estimate);
  const Stats& s = v.run(2.0f, 6, 1900);
  expect_all_finite(s, "constant at the reference");
  EXPECT_EQ(s[kStatRe], kStatMissing);
  EXPECT_EQ(s[kStatMedianRe], kStatMissing);
}

TEST(VerifyDegenerateInputs, PerfectlyReversedEstimates) {
  std::vector<float> actual, estimate;
  for (int i = 0; i < 9; ++i) {
    actual.push_back(0.3f * static_cast<float>(i));
    estimate.push_back(2.4f - 0.3f * static_cast<float>(i));  // mirrored about A = 1.2
  }
  VerifyRun v(actual, estimate);
  const Stats& s = v.run(1.0f, 9, 1900);
  expect_all_finite(s, "reversed");
  EXPECT_NEAR(s[kStatPearsonR], -1.0f, 1e-6);
  EXPECT_EQ(s[kStatPearsonProb], 1.0f);
  EXPECT_EQ(s[kStatSpearmanR], -1.0f);
  EXPECT_EQ(s[kStatSpearmanProb], 1.0f);
  EXPECT_EQ(s[kStatKendallTau], -1.0f);
  EXPECT_EQ(s[kStatKendallProb], 1.0f);
  EXPECT_NEAR(s[kStatRobustR], -1.0f, 1e-4);
  EXPECT_EQ(s[kStatRobustProb], 1.0f);
  // No positive cross product: the cross-products test has no mean of that sign.
  EXPECT_EQ(s[kStatXprodT], kStatMissing);
  EXPECT_EQ(s[kStatXprodProb], kStatMissing);
}

TEST(VerifyDegenerateInputs, TwoYearsAndOneYear) {
  VerifyRun v({1.0f, 2.0f}, {1.1f, 1.8f});
  const Stats& s = v.run(1.5f, 1, 1900, 1, 1950);
  expect_all_finite(s, "two years");
  EXPECT_EQ(s[kStatPearsonProb], 1.0f);  // no degrees of freedom
  EXPECT_EQ(s[kStatRobustProb], 1.0f);
  EXPECT_EQ(s[kStatSpearmanProb], 1.0f);
  EXPECT_EQ(s[kStatXprodT], kStatMissing);

  VerifyRun one({1.0f}, {1.1f});
  for (float v1 : one.run(1.0f, 1, 1900)) EXPECT_EQ(v1, kStatMissing);
}

TEST(VerifyDegenerateInputs, EqualProductsWithinEachSign) {
  // A = 0; positive products all 4 and the others all -1: both variances are 0 and t is
  // infinite, so t is missing and its probability is the limit 0.
  VerifyRun v({2, -2, 2, -2, 1, -1}, {2, -2, 2, -2, -1, 1});
  const Stats& s = v.run(0.0f, 6, 1900);
  expect_all_finite(s, "equal products");
  EXPECT_EQ(s[kStatSignPlus], 4.0f);
  EXPECT_EQ(s[kStatXprodT], kStatMissing);
  EXPECT_EQ(s[kStatXprodProb], 0.0f);

  // Products 1 and -1: the difference of the means is 0 as well (0/0): both missing.
  VerifyRun w({1, -1, 1, -1, 1, -1}, {1, -1, 1, -1, -1, 1});
  const Stats& s2 = w.run(0.0f, 6, 1900);
  expect_all_finite(s2, "unit products");
  EXPECT_EQ(s2[kStatXprodT], kStatMissing);
  EXPECT_EQ(s2[kStatXprodProb], kStatMissing);
}

}  // namespace
}  // namespace tavik
