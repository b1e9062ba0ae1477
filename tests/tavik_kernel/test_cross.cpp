// Tests of cross: worked example, a double-precision check, transforms, zero-variance
// columns, bounds of the correlation block and independence from the thread count.
#include "tavik/kernel/cross.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "tests/tavik_kernel/thread_count.h"

namespace {

using tavik::Matrix;

// Option 0 suppresses the tables but not the note on columns of zero standard deviation:
// CrossListing.ZeroSdColumnIsNoted passes 0 and still expects that note.
constexpr int kNoPrint = 0;
constexpr int kListUnit = 6;

// Holds what cross writes besides the transformed matrix. The transform happens in the caller's
// own x, so a test that needs the raw values must copy them before calling run_cross.
struct CrossResult {
  std::vector<float> means, sds;
  Matrix<float> corr;
};

// Runs cross on `x` (transformed in place) with a correlation array of leading dimension ldc.
CrossResult run_cross(Matrix<float>& x, int n, int m, int transform, int ldc = 0) {
  CrossResult r;
  // The filler -7 can be neither a standard deviation nor a correlation, so an element that cross
  // fails to write shows up in the checks. TouchesOnlyTheCorrelationBlock also relies on it to
  // recognise untouched rows.
  r.means.assign(m, -7.0f);
  r.sds.assign(m, -7.0f);
  // With ldc 0 the array is exactly m by m. A larger ldc adds rows below the block, while the
  // number of columns stays m.
  r.corr.resize(ldc ? ldc : m, m, -7.0f);
  tavik::cross(x.view(), n, m, r.means, r.sds, r.corr.view(), transform, kNoPrint, kListUnit);
  return r;
}

// Each inner vector becomes one column. The first column sets the row count, so cols must not be
// empty and no column may be shorter than the first. A nonzero ld must be at least that row count;
// the extra rows hold 0.
Matrix<float> from_columns(const std::vector<std::vector<float>>& cols, int ld = 0) {
  const int n = static_cast<int>(cols[0].size());
  Matrix<float> x(ld ? ld : n, static_cast<int>(cols.size()), 0.0f);
  for (std::size_t j = 0; j < cols.size(); ++j)
    for (int i = 0; i < n; ++i) x(i, static_cast<int>(j)) = cols[j][i];
  return x;
}

Matrix<float> random_matrix(int n, int m, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<float> dist(10.0f, 3.0f);
  Matrix<float> x(n, m);
  for (int j = 0; j < m; ++j) {
    // The slope per row runs from 0 to 0.3 with j % 7, so columns share a trend to differing
    // degrees and their correlations are not all close to zero.
    const float trend = 0.05f * static_cast<float>(j % 7);
    for (int i = 0; i < n; ++i) x(i, j) = dist(gen) + trend * static_cast<float>(i);
  }
  return x;
}

// Standard deviations divide by n, not n - 1. Column one deviates by -1, 0, 1, giving sqrt(2/3) =
// 0.8165. Column two has mean 13/3 and squared deviations summing to 12.667, giving sqrt(12.667/3)
// = 2.0548. The cross products sum to 5, so the correlation is 5 / sqrt(2 * 12.667) = 0.9934.
TEST(Cross, WorkedExampleTwoColumns) {
  Matrix<float> x = from_columns({{1, 2, 3}, {2, 4, 7}}, 5);  // leading dimension 5
  CrossResult r = run_cross(x, 3, 2, 2);
  EXPECT_NEAR(r.means[0], 2.0f, 1e-6);
  EXPECT_NEAR(r.means[1], 4.3333f, 1e-4);
  EXPECT_NEAR(r.sds[0], 0.8165f, 1e-4);
  EXPECT_NEAR(r.sds[1], 2.0548f, 1e-4);
  EXPECT_NEAR(r.corr(0, 1), 0.9934f, 1e-4);
  EXPECT_EQ(r.corr(0, 1), r.corr(1, 0));
  EXPECT_NEAR(r.corr(0, 0), 1.0f, 1e-6);
  EXPECT_NEAR(x(0, 0), -1.2247f, 1e-4);
  EXPECT_NEAR(x(1, 0), 0.0f, 1e-6);
  EXPECT_NEAR(x(2, 0), 1.2247f, 1e-4);
  EXPECT_EQ(x(3, 0), 0.0f);  // rows beyond n_years untouched
}

TEST(Cross, MatchesPlainDoubleComputation) {
  const int n = 57, m = 41;
  Matrix<float> x = random_matrix(n, m, 11);
  const Matrix<float> original = x;
  CrossResult r = run_cross(x, n, m, 0);
  for (int j = 0; j < m; ++j) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += original(i, j);
    const double mj = s / n;
    double v = 0;
    for (int i = 0; i < n; ++i) v += (original(i, j) - mj) * (original(i, j) - mj);
    // Tolerances for means and standard deviations scale with the value; the one for correlations
    // below is absolute, since those are bounded by 1.
    EXPECT_NEAR(r.means[j], mj, 1e-5 * std::fabs(mj));
    EXPECT_NEAR(r.sds[j], std::sqrt(v / n), 1e-4 * std::sqrt(v / n));
  }
  for (int j = 0; j < m; ++j)
    for (int k = 0; k < m; ++k) {
      double sj = 0, sk = 0;
      for (int i = 0; i < n; ++i) sj += original(i, j), sk += original(i, k);
      sj /= n, sk /= n;
      double cjk = 0, cjj = 0, ckk = 0;
      for (int i = 0; i < n; ++i) {
        const double dj = original(i, j) - sj, dk = original(i, k) - sk;
        cjk += dj * dk, cjj += dj * dj, ckk += dk * dk;
      }
      EXPECT_NEAR(r.corr(j, k), cjk / std::sqrt(cjj * ckk), 2e-5) << j << "," << k;
      EXPECT_EQ(r.corr(j, k), r.corr(k, j));
    }
  for (int i = 0; i < n; ++i)  // option 0 leaves the matrix as it was
    for (int j = 0; j < m; ++j) EXPECT_EQ(x(i, j), original(i, j));
}

TEST(Cross, TransformOptions) {
  struct Case {
    int option;
    bool divides;
  };
  // Of the options tried here only 2 divides by the standard deviation; 1, 3 and even the negative
  // -4 just subtract the mean.
  for (const Case c : {Case{1, false}, Case{2, true}, Case{3, false}, Case{-4, false}}) {
    Matrix<float> x = from_columns({{1, 2, 3, 6}, {2, 4, 7, 1}});
    CrossResult r = run_cross(x, 4, 2, c.option);
    const float raw[2][4] = {{1, 2, 3, 6}, {2, 4, 7, 1}};
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 4; ++i) {
        // The expected value is built in float from the returned statistics, subtracting first and
        // dividing once. The exact comparison depends on this: multiplying by a reciprocal could
        // round differently.
        const float want = c.divides ? (raw[j][i] - r.means[j]) / r.sds[j] : raw[j][i] - r.means[j];
        EXPECT_EQ(x(i, j), want) << "option " << c.option;
      }
  }
}

// The limit is inclusive: -99 itself keeps its value, while -98.99 is transformed like any
// ordinary value.
TEST(Cross, ValuesAtOrBelowMinus99StayButCount) {
  Matrix<float> x = from_columns({{-99.0f, 1.0f, 2.0f, -98.99f, -150.0f}});
  Matrix<float> copy = x;
  CrossResult r = run_cross(x, 5, 1, 2);
  // Summed in float and in row order, because another order or precision could change the last
  // bits and break the exact comparison of the mean.
  float s = 0;
  for (int i = 0; i < 5; ++i) s += copy(i, 0);
  EXPECT_EQ(r.means[0], s / 5.0f);  // -99 and -150 enter the mean
  EXPECT_EQ(x(0, 0), -99.0f);
  EXPECT_EQ(x(4, 0), -150.0f);
  EXPECT_EQ(x(3, 0), (-98.99f - r.means[0]) / r.sds[0]);
  EXPECT_EQ(x(1, 0), (1.0f - r.means[0]) / r.sds[0]);
}

TEST(Cross, TouchesOnlyTheCorrelationBlock) {
  Matrix<float> x = random_matrix(20, 5, 3);
  // Five columns with leading dimension 9 leave rows 5 to 8 as padding, which must keep the
  // filler.
  CrossResult r = run_cross(x, 20, 5, 0, 9);
  for (int i = 5; i < 9; ++i)
    for (int j = 0; j < 5; ++j) EXPECT_EQ(r.corr(i, j), -7.0f);
  for (int j = 0; j < 5; ++j) EXPECT_NEAR(r.corr(j, j), 1.0f, 1e-6);
}

TEST(Cross, IdenticalColumnsCorrelateOne) {
  Matrix<float> x = random_matrix(30, 2, 5);
  for (int i = 0; i < 30; ++i) x(i, 1) = x(i, 0);
  CrossResult r = run_cross(x, 30, 2, 0);
  EXPECT_NEAR(r.corr(0, 1), 1.0f, 1e-6);
}

// Regression: a column of zero standard deviation divided by zero and its NaN correlations
// could pass a significance test. Constant columns (also ones like 0.1 whose provisional sums
// leave rounding residue), and every column of a one-row matrix, correlate 0 with the others.
TEST(Cross, ZeroSdColumnCorrelatesZeroNotNaN) {
  struct Case {
    const char* name;
    int n;
    float constant;
  };
  for (const Case c : {Case{"zero", 12, 0.0f}, Case{"tenth", 13, 0.1f}, Case{"third", 40, 1.0f / 3},
                       Case{"one row", 1, 5.0f}}) {
    Matrix<float> x = random_matrix(c.n, 3, 17);
    for (int i = 0; i < c.n; ++i) x(i, 1) = c.constant;
    for (int option : {0, 1, 2}) {
      // Each option needs a fresh copy, since the previous run may have transformed its matrix in
      // place.
      Matrix<float> y = x;
      CrossResult r = run_cross(y, c.n, 3, option);
      EXPECT_EQ(r.sds[1], 0.0f) << c.name;
      EXPECT_EQ(r.corr(1, 1), 1.0f) << c.name;
      for (int k : {0, 2}) {
        EXPECT_EQ(r.corr(1, k), 0.0f) << c.name;
        EXPECT_EQ(r.corr(k, 1), 0.0f) << c.name;
      }
      for (int i = 0; i < c.n; ++i) {
        EXPECT_FALSE(std::isnan(y(i, 1))) << c.name << " option " << option;
        if (option != 0) {
          // Option 2 only centres such a column, as there is no deviation to divide by. The result
          // may be a tiny nonzero residue, because the mean of a value like 0.1 is itself rounded.
          EXPECT_EQ(y(i, 1), c.constant - r.means[1]) << c.name;
        }
      }
      // With a single row columns 0 and 2 have zero deviation as well, so this holds only for the
      // longer cases.
      if (c.n > 1) {
        EXPECT_GT(r.sds[0], 0.0f);
      }
    }
  }
}

// The array has rows but none are counted, so a plain division by n would give 0/0. Zeros are
// expected instead, with a diagonal of 1 as for constant columns.
TEST(Cross, NoRowsGivesZeroStatistics) {
  Matrix<float> x(4, 2, 1.0f);
  CrossResult r = run_cross(x, 0, 2, 2);
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(r.means[j], 0.0f);
    EXPECT_EQ(r.sds[j], 0.0f);
  }
  EXPECT_EQ(r.corr(0, 1), 0.0f);
  EXPECT_EQ(r.corr(0, 0), 1.0f);
}

// The calls exceed the capacities in turn: 6 rows against 5, 4 columns against 3, and a block of
// order 3 against a correlation array of 2 rows.
TEST(Cross, CapacityBeyondArraysIsRefused) {
  Matrix<float> x(5, 3);
  std::vector<float> means(3), sds(3);
  Matrix<float> corr(3, 3);
  EXPECT_THROW(tavik::cross(x.view(), 6, 3, means, sds, corr.view(), 0, 0, 6), std::length_error);
  EXPECT_THROW(tavik::cross(x.view(), 5, 4, means, sds, corr.view(), 0, 0, 6), std::length_error);
  Matrix<float> small(2, 3);
  EXPECT_THROW(tavik::cross(x.view(), 5, 3, means, sds, small.view(), 0, 0, 6), std::length_error);
}

TEST(Cross, ResultsIndependentOfThreadCount) {
  // Several tiles in both directions, above the size from which the loops run threaded
  // (rows times columns squared of 3e7).
  const int n = 200, m = 400;
  // 200 * 400 * 400 is 3.2e7, only just above the threading threshold; a smaller n or m would
  // leave this test comparing unthreaded runs.
  const Matrix<float> x0 = random_matrix(n, m, 23);
  std::vector<CrossResult> results;
  std::vector<Matrix<float>> transformed;
  for (int threads : tavik_test::kThreadCounts) {
    tavik_test::ThreadCount tc(threads);
    Matrix<float> x = x0;
    results.push_back(run_cross(x, n, m, 2));
    transformed.push_back(x);
  }
  for (std::size_t t = 1; t < results.size(); ++t) {
    // Comparing the whole storage works because the leading dimension equals m, leaving no
    // padding. Bytes are stricter than ==, as they also tell 0 from -0.
    EXPECT_EQ(0, std::memcmp(results[t].corr.data(), results[0].corr.data(), sizeof(float) * m * m));
    EXPECT_EQ(results[t].means, results[0].means);
    EXPECT_EQ(results[t].sds, results[0].sds);
    EXPECT_EQ(0, std::memcmp(transformed[t].data(), transformed[0].data(), sizeof(float) * n * m));
  }
}

}  // namespace

namespace {

// The method as stated, row by row over the full square, with no tiling or threads.
void literal_cross(const Matrix<float>& x, int n, int m, std::vector<float>& means,
                   std::vector<float>& sds, Matrix<float>& c) {
  // Until the final loop means holds running sums, and c gathers the products of deviations. For
  // the column 1, 2, 3 the second row gives d = 2*2 - 3 = 1 and adds 1/2, the third gives d = 3*3
  // - 6 = 3 and adds 9/6, together 2, the sum of squared deviations.
  means.assign(m, 0.0f);
  sds.assign(m, 0.0f);
  c.resize(m, m, 0.0f);
  std::vector<float> d(m);
  float count = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < m; ++j) means[j] = means[j] + x(i, j);
    count = count + 1.0f;
    // At the first row count * count - count is 0 and so is d, so the update would be 0/0 and fill
    // c with NaN.
    if (i == 0) continue;
    // The sum must already include row i here; the divisor count * count - count belongs to that
    // form of the update.
    for (int j = 0; j < m; ++j) d[j] = count * x(i, j) - means[j];
    for (int j = 0; j < m; ++j)
      for (int k = 0; k < m; ++k) c(j, k) = c(j, k) + d[j] * d[k] / (count * count - count);
  }
  for (int j = 0; j < m; ++j) {
    means[j] = means[j] / static_cast<float>(n);
    // Taken from the diagonal before the next loop overwrites it with correlations. That loop
    // divides by the deviations unconditionally, so the input needs at least two rows and no
    // constant column.
    sds[j] = std::sqrt(c(j, j) / static_cast<float>(n));
  }
  for (int j = 0; j < m; ++j)
    for (int k = 0; k < m; ++k) c(j, k) = c(j, k) / static_cast<float>(n) / (sds[k] * sds[j]);
}

TEST(Cross, BitForBitTheRowByRowMethod) {
  const int n = 37, m = 70;
  Matrix<float> x = random_matrix(n, m, 99);
  std::vector<float> means, sds;
  Matrix<float> c;
  literal_cross(x, n, m, means, sds, c);
  // Option 0 keeps x unscaled, and the exact comparisons hold only while literal_cross keeps its
  // order of operations, since regrouping a float expression can change the last bit.
  CrossResult r = run_cross(x, n, m, 0);
  EXPECT_EQ(r.means, means);
  EXPECT_EQ(r.sds, sds);
  EXPECT_EQ(0, std::memcmp(r.corr.data(), c.data(), sizeof(float) * m * m));
}

}  // namespace

#include "tests/tavik_kernel/listing_capture.h"

namespace {

// Takes x by value because cross needs a writable view, which lets callers pass constants and
// temporaries. The capture must exist before the call, which writes to its unit.
std::string cross_listing_of(Matrix<float> x, int n, int m, int print_option) {
  tavik_test::ListingCapture capture;
  std::vector<float> means(m), sds(m);
  Matrix<float> corr(m, m);
  tavik::cross(x.view(), n, m, means, sds, corr.view(), 0, print_option, capture.kUnit);
  return capture.listing();
}

TEST(CrossListing, MeansAndStandardDeviations) {
  const Matrix<float> x = from_columns({{1, 2, 3}, {2, 4, 7}});
  const std::string expected =
      "\n"
      "         var      means      standard deviations\n"
      "\n"
      "           1     2.0000            0.8165\n"
      "           2     4.3333            2.0548\n";
  EXPECT_EQ(cross_listing_of(x, 3, 2, 1), expected);
  // Option 3 prints what option 1 prints, followed by the correlation matrix.
  const std::string both = cross_listing_of(x, 3, 2, 3);
  EXPECT_EQ(both.substr(0, expected.size()), expected);
  EXPECT_EQ(both.substr(expected.size()),
            "\n"
            "         correlation matrix\n"
            "\n"
            "                1      2\n"  // a short block ends before the format's "/"
            "           1  1.000  0.993\n"
            "           2  0.993  1.000\n");
  // The option is not a plain bit mask: -1 has the bits of 1 and 2 set and still prints nothing.
  for (int option : {0, 4, -1}) EXPECT_EQ(cross_listing_of(x, 3, 2, option), "") << option;
}

TEST(CrossListing, CorrelationBlocksOfTen) {
  struct Case {
    int m;
    int blocks;
    const char* last_header;
  };
  for (const Case c : {Case{25, 3, "               21     22     23     24     25"},
                       Case{10, 1, "                1      2      3      4      5      6      7"
                                   "      8      9     10"}}) {
    const std::string text = cross_listing_of(random_matrix(12, c.m, 4), 12, c.m, 2);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // heading (2 lines), then per block: empty, numbers, empty (full blocks of ten only)
    // and one line per row
    const bool short_last = c.m % 10 != 0;
    // For 25 columns this is 2 + 3 * 28 - 1 = 85 lines, for 10 columns 2 + 13 = 15. Every block
    // lists all m rows, however few columns it shows.
    ASSERT_EQ(lines.size(), 2u + static_cast<std::size_t>(c.blocks) * (3 + c.m) - short_last)
        << c.m;
    // Index of the empty line opening the last block, so its column numbers follow at last + 1;
    // for 25 columns that is 58 and 59.
    const std::size_t last = 2 + static_cast<std::size_t>(c.blocks - 1) * (3 + c.m);
    EXPECT_EQ(lines[last + 1], c.last_header);
    // The row label is nine blanks and the number right-aligned in three places. The unsigned
    // subtraction limits m to three digits.
    EXPECT_EQ(lines.back().substr(0, 12), "         " + std::to_string(c.m).insert(0, 3 - std::to_string(c.m).size(), ' '));
  }
}

TEST(CrossListing, ZeroSdColumnIsNoted) {
  // Two constant columns, so the note counts 2 and names the first by its 1-based number, also 2.
  Matrix<float> x = from_columns({{1, 2, 3}, {4, 4, 4}, {5, 5, 5}});
  EXPECT_EQ(cross_listing_of(x, 3, 3, 0),
            "         >> Sbr cross:     2 column(s) with zero standard deviation (first:     2);"
            " their correlations set to 0\n");
  // Without a connected listing the note is left out and nothing fails.
  std::vector<float> means(3), sds(3);
  Matrix<float> corr(3, 3);
  tavik::cross(x.view(), 3, 3, means, sds, corr.view(), 2, 0, 6);
  EXPECT_EQ(corr(0, 1), 0.0f);
}

}  // namespace
