// Tests of verify: the statistics vector against an independent computation, the worked
// examples, degenerate inputs, the pair matrix on exit, and the long listing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gen/verify_expected.h"
#include "tavik/kernel/matrix.h"
#include "tavik/kernel/verify.h"
#include "textio/io.h"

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

// The output listing on unit 6 in a fresh temporary folder, and the console captured.
class VerifyListing : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string(t != nullptr && *t != '\0' ? t : "/tmp") + "/verify_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    textio::set_console(console_in_, console_out_, false);
    textio::open(6, (dir_ / "listing.txt").string(), textio::OpenStatus::Unknown);
  }
  void TearDown() override {
    textio::reset_units();
    // The captured streams die with the fixture: the console must not point at them.
    textio::set_console(std::cin, std::cout, false);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string listing() {
    textio::close(6);
    std::ifstream in(dir_ / "listing.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string console() const { return console_out_.str(); }

  std::filesystem::path dir_;
  std::istringstream console_in_;
  std::ostringstream console_out_;
};

// Degenerate inputs run with the listing unit connected: cross may note a constant column.
class VerifyDegenerateInputs : public VerifyListing {};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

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
  // Five years with one zero-or-negative cross product only: the cross-products test is missing.
  VerifyRun v(to_vector(verify_expected::kActual), to_vector(verify_expected::kEstimate));
  expect_matches(v.run(verify_expected::kRefMean, 5, 1901), verify_expected::kStatsFirstFive,
                 "five years");
}

// Every t statistic of these pairs lies in 0.69 < |t| < 1, where F = t squared falls below
// the median of Paulson's approximation and the tail is the larger part.
TEST(Verify, TProbabilitiesInsidePaulsonsLowerBandMatchIndependentComputation) {
  for (const verify_expected::BandPair& b : verify_expected::kBandPairs) {
    SCOPED_TRACE(b.n);
    const auto years = static_cast<std::ptrdiff_t>(b.n);
    VerifyRun v(std::vector<float>(b.actual.begin(), b.actual.begin() + years),
                std::vector<float>(b.estimate.begin(), b.estimate.begin() + years));
    expect_matches(v.run(verify_expected::kRefMean, b.n, 1901), b.stats, "band pair");
  }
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

// Fault: the cross-products test kept the means of the products in 8-byte reals; only the
// four sums are 8-byte, the means, their difference and t are 4-byte values and each
// variance is stored as one. The t below follows that arithmetic step by step.
float cross_products_t(const std::vector<float>& act, const std::vector<float>& est, float a) {
  int np = 0, nm = 0;
  double sp = 0, sm = 0, qp = 0, qm = 0;
  for (std::size_t i = 0; i < act.size(); ++i) {
    const float p = (est[i] - a) * (act[i] - a);
    if (p > 0) {
      ++np, sp += p, qp += p * p;
    } else {
      ++nm, sm += p, qm += p * p;
    }
  }
  const float mp = static_cast<float>(sp / np);
  const float mm = static_cast<float>(sm / nm);
  const float vp = static_cast<float>((qp - static_cast<float>(np) * (mp * mp)) / (np - 1));
  const float vm = static_cast<float>((qm - static_cast<float>(nm) * (mm * mm)) / (nm - 1));
  const float d = mp - std::fabs(mm);
  return d / std::sqrt(vp / static_cast<float>(np) + vm / static_cast<float>(nm));
}

TEST(VerifyCrossProductsMeans, AreFourByteValues) {
  const std::vector<std::pair<std::vector<float>, std::vector<float>>> cases = {
      {{-1, -0.6f, -0.3f, -0.9f, -0.2f, 0.1f, 0.3f, -0.5f, 0.8f},
       {-0.55f, -0.11f, -0.29f, -0.94f, -0.26f, -0.07f, 0.27f, -0.55f, 0.48f}},
      {{-0.8f, 0.1f, 0.7f, 0.1f, -0.5f, 0.9f, -0.1f, -0.9f, 0.5f, 0.7f, 0.1f},
       {-0.68f, -0.05f, 0.66f, -0.3f, -0.69f, 0.48f, -0.28f, -0.24f, 0.55f, 0.95f, 0.14f}},
      {{0.7f, -0.1f, 1, 0.8f, -0.7f, 0.1f, -0.3f, 0.1f, -0.9f, -0.3f, 0.3f, -0.4f},
       {0.22f, -0.27f, 0.64f, 0.58f, -0.08f, 0.27f, -0.72f, 0.35f, -0.36f, 0.06f, -0.03f,
        -0.22f}},
  };
  for (const auto& [actual, estimate] : cases) {
    VerifyRun v(actual, estimate);
    const int n = static_cast<int>(actual.size());
    const Stats& s = v.run(0.0f, n, 1900);
    EXPECT_EQ(s[kStatXprodT], cross_products_t(actual, estimate, v.means[0])) << n;
  }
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
      for (int rep = 0; rep < 2; ++rep) {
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
TEST_F(VerifyDegenerateInputs, ConstantActualValues) {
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

// Fault: constant actual values whose mean is not exact in 4-byte reals (0.3 added up) left
// rounding residues as deviations from the mean: a plausible Pearson r (2e-6, probability
// 0.498), cross products of both signs with a cross-products t of -1.07, and CE near 1e13.
TEST_F(VerifyDegenerateInputs, ConstantActualValuesWithAnInexactMean) {
  for (float c : {0.3f, 0.7f, 1.1f, 0.123f, 3.7f, 13.37f}) {
    for (int n : {10, 17, 30}) {
      const std::vector<float> actual(static_cast<std::size_t>(n), c);
      std::vector<float> estimate;
      for (int i = 0; i < n; ++i) estimate.push_back(c + 0.01f * static_cast<float>((i * 7) % 5 - 2));
      VerifyRun v(actual, estimate);
      const Stats& s = v.run(0.1f, n, 1900);
      expect_all_finite(s, "constant actual");
      for (int k : {kStatPearsonR, kStatPearsonProb, kStatRobustR, kStatRobustProb,
                    kStatSpearmanR, kStatSpearmanProb, kStatKendallTau, kStatKendallProb, kStatCe,
                    kStatMedianCe, kStatXprodT, kStatXprodProb}) {
        EXPECT_EQ(s[k], kStatMissing) << c << " " << n << " element " << k + 1;
      }
      // Every cross product is 0: no positive one, and the sign test finds no agreement.
      EXPECT_EQ(s[kStatSignPlus], 0.0f) << c << " " << n;
      EXPECT_EQ(s[kStatSignMinus], static_cast<float>(n)) << c << " " << n;
      EXPECT_EQ(s[kStatSignProb], 1.0f) << c << " " << n;
    }
  }
}

// The same for a constant reconstruction: Pearson's r of a series without variance.
TEST_F(VerifyDegenerateInputs, ConstantEstimatesHaveNoCorrelation) {
  for (float c : {0.3f, 0.7f, 1.1f, 13.37f}) {
    std::vector<float> actual;
    for (int i = 0; i < 17; ++i) actual.push_back(0.2f * static_cast<float>((i * 5) % 7));
    VerifyRun v(actual, std::vector<float>(17, c));
    const Stats& s = v.run(0.5f, 17, 1900);
    expect_all_finite(s, "constant estimate");
    for (int k : {kStatPearsonR, kStatPearsonProb, kStatRobustR, kStatRobustProb,
                  kStatSpearmanR, kStatSpearmanProb, kStatKendallTau, kStatKendallProb}) {
      EXPECT_EQ(s[k], kStatMissing) << c << " element " << k + 1;
    }
  }
}

TEST_F(VerifyDegenerateInputs, ConstantActualAtTheReferenceMean) {
  const std::vector<float> actual(6, 2.0f);
  const std::vector<float> estimate = {1.9f, 2.2f, 2.0f, 2.1f, 1.8f, 2.3f};
  VerifyRun v(actual, estimate);
  const Stats& s = v.run(2.0f, 6, 1900);
  expect_all_finite(s, "constant at the reference");
  EXPECT_EQ(s[kStatRe], kStatMissing);
  EXPECT_EQ(s[kStatMedianRe], kStatMissing);
}

TEST_F(VerifyDegenerateInputs, PerfectlyReversedEstimates) {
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

TEST_F(VerifyDegenerateInputs, TwoYearsAndOneYear) {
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

TEST_F(VerifyDegenerateInputs, EqualProductsWithinEachSign) {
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

namespace tavik {
namespace {

TEST_F(VerifyListing, TwoBlocksLongOutput) {
  VerifyRun v(to_vector(verify_expected::kActual), to_vector(verify_expected::kEstimate));
  v.run(verify_expected::kRefMean, 5, 1901, 7, 1950, 'L');
  const std::vector<std::string> want_listing = {
      "                   Verification Data",
      "",
      "         Year    Actual    Estimate    Residual    Robust Estimate    Robust Residual",
      "",
      "         1901     0.412      0.305       0.107           0.084              0.328",
      "         1902    -0.283      0.300      -0.583           0.076             -0.359",
      "         1903     1.105      0.842       0.263           0.958              0.147",
      "         1904     0.634      0.208       0.426          -0.073              0.707",
      "         1905    -0.917     -0.655      -0.262          -1.476              0.559",
      "         ------------------------------------------------------------------------",
      "         1950     0.221      0.100       0.121          -0.249              0.470",
      "         1951     0.634      0.391       0.243           0.224              0.410",
      "         1952    -0.358      0.500      -0.858           0.402             -0.760",
      "         1953     1.472      0.968       0.504           1.162              0.310",
      "         1954    -1.206     -0.744      -0.462          -1.621              0.415",
      "         1955     0.087      0.400      -0.313           0.239             -0.152",
      "         1956     0.775      0.512       0.263           0.421              0.354",
      "",
      "         Equality of means -  diff:   -0.046     t-stat:  -0.168    prob: 0.86275",
      "",
      "         Cross-products means test:    0.541     t-stat:   2.694    prob: 0.01090",
      "         Sign test:                  7+   5-    z-score:   0.289    prob: 0.38641",
      "         Pearson correlation:      r = 0.866     t-stat:   5.481    prob: 0.00016",
      "         Robust correlation:       r = 0.797     t-stat:   4.175    prob: 0.00098",
      "         Spearman correlation:     r = 0.725     t-stat:   3.329    prob: 0.00376",
      "         Kendall TAU:              t = 0.595    z-score:   2.695    prob: 0.00352",
      "         Reduction of Error:           0.699",
      "         Coeff. of Efficiency:         0.697",
  };
  EXPECT_EQ(lines_of(listing()), want_listing);
  const std::vector<std::string> want_console = {
      " Equality of means -  diff:  -0.046     t-stat:  -0.168    prob: 0.86275",
      " Cross-products means test:   0.541     t-stat:   2.694    prob: 0.01090",
      " Sign test:                 7+   5-    z-score:   0.289    prob: 0.38641",
      " Pearson correlation:     r = 0.866     t-stat:   5.481    prob: 0.00016",
      " Robust correlation:      r = 0.797     t-stat:   4.175    prob: 0.00098",
      " Spearman correlation:    r = 0.725     t-stat:   3.329    prob: 0.00376",
      " Kendall TAU:             t = 0.595    z-score:   2.695    prob: 0.00352",
      " Reduction of Error:          0.699",
      " Coeff. of Efficiency:        0.697",
  };
  EXPECT_EQ(lines_of(console()), want_console);
}

TEST_F(VerifyListing, OneBlockHasNoSeparatorAndShowsMissingValues) {
  // Five years with one zero-or-negative cross product only: the cross-products line shows the
  // missing value (asterisks where -999 does not fit).
  VerifyRun v(to_vector(verify_expected::kActual), to_vector(verify_expected::kEstimate));
  v.run(verify_expected::kRefMean, 5, 1771, 0, 0, 'l');
  const std::vector<std::string> lines = lines_of(listing());
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[4].substr(0, 13), "         1771");
  EXPECT_EQ(lines[8].substr(0, 13), "         1775");
  EXPECT_EQ(lines[9], "");
  EXPECT_EQ(lines[12],
            "         Cross-products means test: -999.000     t-stat: *******    prob: *******");
  EXPECT_EQ(lines[13].substr(0, 44), "         Sign test:                  4+   1-");
  for (const std::string& line : lines) EXPECT_EQ(line.find("---"), std::string::npos);
}

TEST_F(VerifyListing, ShortOutputWritesNothingAndGivesTheSameVector) {
  VerifyRun v(to_vector(verify_expected::kActual), to_vector(verify_expected::kEstimate));
  const Stats long_stats = v.run(verify_expected::kRefMean, 5, 1901, 7, 1950, 'L');
  const std::size_t console_after_long = console().size();
  textio::close(6);
  textio::open(6, (dir_ / "short.txt").string(), textio::OpenStatus::Unknown);
  for (char length : {'S', 's', ' ', 'x'}) {
    EXPECT_EQ(v.run(verify_expected::kRefMean, 5, 1901, 7, 1950, length), long_stats);
  }
  textio::close(6);
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "short.txt"));
  EXPECT_EQ(console().size(), console_after_long);
}

// cross notes a constant column in the listing; inside verify the note would break the short
// output's silence (and verify may run on many models at once).
TEST_F(VerifyListing, ConstantEstimatesInShortOutputWriteNoCrossNote) {
  std::vector<float> actual = to_vector(verify_expected::kActual);
  std::vector<float> estimate(actual.size(), 0.25f);
  VerifyRun v(actual, estimate);
  textio::close(6);
  textio::open(6, (dir_ / "short.txt").string(), textio::OpenStatus::Unknown);
  v.run(verify_expected::kRefMean, 5, 1901, 7, 1950, 'S');
  textio::close(6);
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "short.txt"));
}

}  // namespace
}  // namespace tavik
