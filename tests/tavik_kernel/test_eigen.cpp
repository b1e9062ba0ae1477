// Tests of htdql and gmas: worked examples, bit-for-bit agreement with the plain tred2/tql2
// steps, LAPACK's ssyev on random symmetric matrices, the failure path and thread counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "tavik/kernel/cross.h"
#include "tavik/kernel/eigen.h"
#include "tavik/kernel/eigen_rank.h"
#include "tests/tavik_kernel/listing_capture.h"
#include "tests/tavik_kernel/thread_count.h"

#ifdef HAVE_LAPACK
extern "C" void ssyev_(const char* jobz, const char* uplo, const int* n, float* a, const int* lda,
                       float* w, float* work, const int* lwork, int* info, std::size_t,
                       std::size_t);
#endif

namespace {

using tavik::Matrix;

struct Eigen {
  bool ok;
  int order;
  std::vector<float> values;
  Matrix<float> vectors;
};

Eigen run_htdql(const Matrix<float>& a, int n) {
  Eigen r{false, n, std::vector<float>(n, -5.0f), a};
  std::vector<float> work(n);
  r.ok = tavik::htdql(r.order, r.values, work, r.vectors.view());
  return r;
}

// A random correlation-like symmetric matrix (lower triangle and diagonal filled) with
// leading dimension ld >= n; the upper triangle holds garbage that must not be read.
Matrix<float> random_symmetric(int n, unsigned seed, int ld = 0) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  Matrix<float> a(ld ? ld : n, n, 0.0f);
  for (int j = 0; j < n; ++j) {
    a(j, j) = 1.0f + 0.3f * dist(gen);
    for (int i = j + 1; i < n; ++i) {
      a(i, j) = dist(gen) * 0.6f;
      a(j, i) = 1e6f * dist(gen);  // garbage above the diagonal
    }
  }
  return a;
}

TEST(Htdql, OrderOne) {
  Matrix<float> a(1, 1, 2.5f);
  Eigen r = run_htdql(a, 1);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.order, 1);
  EXPECT_EQ(r.values[0], 2.5f);
  EXPECT_EQ(r.vectors(0, 0), 1.0f);
}

TEST(Htdql, DiagonalAndIdentityOrder) {
  struct Case {
    std::vector<float> diagonal, values;
    std::vector<int> unit;  // column k is unit vector e_unit[k] (0-based)
  };
  const Case cases[] = {{{3, 1, 2}, {3, 2, 1}, {0, 2, 1}}, {{1, 1, 1}, {1, 1, 1}, {2, 0, 1}}};
  for (const Case& c : cases) {
    Matrix<float> a(3, 3, 0.0f);
    for (int i = 0; i < 3; ++i) a(i, i) = c.diagonal[i];
    Eigen r = run_htdql(a, 3);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.values, c.values);
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i) EXPECT_EQ(r.vectors(i, k), i == c.unit[k] ? 1.0f : 0.0f);
  }
}

TEST(Htdql, TwoByTwoExampleAndGmasTie) {
  Matrix<float> a(2, 2, 0.0f);
  a(0, 0) = a(1, 1) = 1.0f;
  a(1, 0) = 0.5f;
  Eigen r = run_htdql(a, 2);
  ASSERT_TRUE(r.ok);
  EXPECT_NEAR(r.values[0], 1.5f, 1e-6);
  EXPECT_NEAR(r.values[1], 0.5f, 1e-6);
  tavik::gmas(r.vectors.view(), 2, 2);
  EXPECT_NEAR(r.vectors(0, 0), 0.7071f, 1e-4);
  EXPECT_NEAR(r.vectors(1, 0), 0.7071f, 1e-4);
  // The second column is a tie of its positive and negative squares: gmas leaves it.
  EXPECT_NEAR(r.vectors(0, 1), 0.7071f, 1e-4);
  EXPECT_NEAR(r.vectors(1, 1), -0.7071f, 1e-4);
}

// The variance of a component in 8 bytes: two equal series leave one component without it;
// a constant series has variance 1 as cross has it (it correlates with nothing); no
// components, or no rows, count none.
TEST(ResolvedComponents, EqualAndConstantSeries) {
  struct Case {
    std::vector<std::vector<float>> series;
    int count, resolved;
  };
  const Case cases[] = {
      {{{1.0f, 2.0f, 4.0f}, {1.0f, 2.0f, 4.0f}}, 2, 1},
      {{{1.0f, 2.0f, 4.0f}, {3.0f, 3.0f, 3.0f}}, 2, 2},
      {{{1.0f, 2.0f, 4.0f}, {0.5f, 3.0f, 1.0f}}, 2, 2},
      {{{1.0f, 2.0f, 4.0f}, {0.5f, 3.0f, 1.0f}}, 0, 0},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.series.size());
    Matrix<float> data(3, n, 0.0f);
    for (int j = 0; j < n; ++j)
      for (int t = 0; t < 3; ++t) data(t, j) = c.series[j][t];
    Matrix<float> corr(n, n, 0.0f);
    std::vector<float> means(n), sds(n);
    tavik::cross(data.view(), 3, n, means, sds, corr.view(), 0, 0, 6, tavik::ZeroSdNote::Silent);
    Eigen r = run_htdql(corr, n);
    ASSERT_TRUE(r.ok);
    const std::vector<std::int32_t> columns{1, 2};
    EXPECT_EQ(tavik::resolved_components(data, 0, 3, columns, r.vectors, r.values, c.count), c.resolved)
        << c.series[1][0];
  }
}

// The correlation matrices of collinear series: a series entered twice, a season next to its
// months (their mean, of temperatures about 20 with one decimal), and more series than years
// (N centred years span N - 1 dimensions). The components of their null space have no
// variance, and those of independent series do.
TEST(ResolvedComponents, CollinearCorrelationMatrices) {
  struct Case {
    int series, years, copies, resolved;  // copies: series 0 repeated in the last columns
    bool season = false;                  // the last column: the mean of the first three
  };
  const Case cases[] = {{7, 50, 1, 6}, {9, 50, 3, 6},        {12, 8, 0, 7},
                        {6, 50, 0, 6}, {4, 200, 0, 3, true}, {13, 30, 0, 12, true}};
  for (const Case& c : cases) {
    std::mt19937 gen(17u + static_cast<unsigned>(c.series * c.years));
    std::normal_distribution<float> dist(0.0f, 1.0f);
    Matrix<float> data(c.years, c.series, 0.0f);
    for (int j = 0; j < c.series; ++j)
      for (int t = 0; t < c.years; ++t)
        if (c.season && j == c.series - 1)
          data(t, j) = (data(t, 0) + data(t, 1) + data(t, 2)) / 3.0f;
        else if (c.season)
          data(t, j) = std::round(10.0f * (20.0f + dist(gen))) / 10.0f;
        else
          data(t, j) = j >= c.series - c.copies ? data(t, 0) : 1.0f + 0.2f * dist(gen);
    Matrix<float> corr(c.series, c.series, 0.0f);
    std::vector<float> means(c.series), sds(c.series);
    tavik::cross(data.view(), c.years, c.series, means, sds, corr.view(), 0, 0, 6);
    Eigen r = run_htdql(corr, c.series);
    ASSERT_TRUE(r.ok);
    const int u = std::min(c.series, c.years);
    std::vector<std::int32_t> columns(c.series);
    for (int j = 0; j < c.series; ++j) columns[j] = j + 1;
    EXPECT_EQ(tavik::resolved_components(data, 0, c.years, columns, r.vectors, r.values, u), c.resolved)
        << c.series << " series, " << c.years << " years";
  }
}

TEST(Gmas, SignRule) {
  struct Case {
    std::vector<float> in, out;
  };
  const Case cases[] = {{{0.6f, -0.8f}, {-0.6f, 0.8f}},
                        {{0.5f, -0.5f}, {0.5f, -0.5f}},
                        {{0.0f, 0.0f}, {0.0f, 0.0f}},
                        {{-0.1f, 0.0f}, {0.1f, -0.0f}},
                        {{0.9f, -0.3f, -0.3f}, {0.9f, -0.3f, -0.3f}}};
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.in.size());
    Matrix<float> v(n + 1, 1, 7.0f);  // the extra row does not take part
    for (int i = 0; i < n; ++i) v(i, 0) = c.in[i];
    tavik::gmas(v.view(), n, 1);
    for (int i = 0; i < n; ++i) EXPECT_EQ(v(i, 0), c.out[i]);
    EXPECT_EQ(v(n, 0), 7.0f);
  }
}

// tred2 and tql2 exactly as published (1-based, one element at a time, row access), with the
// descending selection sort: the reference for bit-for-bit agreement.
void literal_htdql(int n, std::vector<float>& dv, Matrix<float>& z) {
  std::vector<float> ev(n + 1), d1(n + 1);
  auto a = [&](int i, int j) -> float& { return z(i - 1, j - 1); };
  float* d = d1.data();
  float* e = ev.data();
  const float tol = 7.888609e-31f, eps = 5.9604645e-8f;
  for (int i = n; i >= 2; --i) {
    int l = i - 2;
    float f = a(i, i - 1), g = 0, h;
    for (int k = 1; k <= l; ++k) g = g + a(i, k) * a(i, k);
    h = g + f * f;
    if (g <= tol) {
      e[i] = f;
      h = 0;
    } else {
      l = l + 1;
      g = f >= 0 ? -std::sqrt(h) : std::sqrt(h);
      e[i] = g;
      h = h - f * g;
      a(i, i - 1) = f - g;
      f = 0;
      for (int j = 1; j <= l; ++j) {
        a(j, i) = a(i, j) / h;
        g = 0;
        for (int k = 1; k <= j; ++k) g = g + a(j, k) * a(i, k);
        for (int k = j + 1; k <= l; ++k) g = g + a(k, j) * a(i, k);
        e[j] = g / h;
        f = f + g * a(j, i);
      }
      float hh = f / (h + h);
      for (int j = 1; j <= l; ++j) {
        f = a(i, j);
        g = e[j] = e[j] - hh * f;
        for (int k = 1; k <= j; ++k) a(j, k) = a(j, k) - f * e[k] - g * a(i, k);
      }
    }
    d[i] = h;
  }
  d[1] = e[1] = 0;
  for (int i = 1; i <= n; ++i) {
    int l = i - 1;
    if (d[i] != 0)
      for (int j = 1; j <= l; ++j) {
        float g = 0;
        for (int k = 1; k <= l; ++k) g = g + a(i, k) * a(k, j);
        for (int k = 1; k <= l; ++k) a(k, j) = a(k, j) - g * a(k, i);
      }
    d[i] = a(i, i);
    a(i, i) = 1;
    for (int j = 1; j <= l; ++j) a(i, j) = a(j, i) = 0;
  }
  for (int i = 2; i <= n; ++i) e[i - 1] = e[i];
  e[n] = 0;
  float b = 0, f = 0;
  for (int l = 1; l <= n; ++l) {
    int j = 0;
    float h = eps * (std::fabs(d[l]) + std::fabs(e[l]));
    if (b < h) b = h;
    int m = l;
    while (m < n && !(std::fabs(e[m]) <= b)) ++m;
    if (m != l) {
      do {
        ASSERT_LT(j, 30);
        ++j;
        float g = d[l];
        float p = (d[l + 1] - g) / (2 * e[l]);
        float r = std::sqrt(p * p + 1);
        d[l] = e[l] / (p < 0 ? p - r : p + r);
        h = g - d[l];
        for (int i = l + 1; i <= n; ++i) d[i] = d[i] - h;
        f = f + h;
        p = d[m];
        float c = 1, s = 0;
        for (int i = m - 1; i >= l; --i) {
          g = c * e[i];
          h = c * p;
          if (std::fabs(p) >= std::fabs(e[i])) {
            c = e[i] / p;
            r = std::sqrt(c * c + 1);
            e[i + 1] = s * p * r;
            s = c / r;
            c = 1 / r;
          } else {
            c = p / e[i];
            r = std::sqrt(c * c + 1);
            e[i + 1] = s * e[i] * r;
            s = 1 / r;
            c = c / r;
          }
          p = c * d[i] - s * g;
          d[i + 1] = h + s * (c * g + s * d[i]);
          for (int k = 1; k <= n; ++k) {
            h = a(k, i + 1);
            a(k, i + 1) = s * a(k, i) + c * h;
            a(k, i) = c * a(k, i) - s * h;
          }
        }
        e[l] = s * p;
        d[l] = c * p;
      } while (!(std::fabs(e[l]) <= b));
    }
    d[l] = d[l] + f;
  }
  for (int l = 1; l <= n - 1; ++l) {
    float p = d[l];
    int k = l;
    for (int i = l + 1; i <= n; ++i)
      if (d[i] >= p) p = d[i], k = i;
    if (k != l) {
      d[k] = d[l];
      d[l] = p;
      for (int i = 1; i <= n; ++i) std::swap(a(i, l), a(i, k));
    }
  }
  dv.assign(d + 1, d + n + 1);
}

// htdql of a (order n, leading dimension n) gives the bits of the published steps.
void expect_published_steps(const Matrix<float>& a, int n) {
  Matrix<float> z = a;
  std::vector<float> d;
  literal_htdql(n, d, z);
  Eigen r = run_htdql(a, n);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.values, d) << n;
  EXPECT_EQ(0, std::memcmp(r.vectors.data(), z.data(), sizeof(float) * n * n)) << n;
}

TEST(Htdql, BitForBitThePublishedSteps) {
  for (int n : {2, 3, 17, 64, 150}) expect_published_steps(random_symmetric(n, 100 + n), n);
}

// Matrices where some Householder steps are skipped (rows already reduced) and where
// eigenvalues repeat: tridiagonal, block-diagonal with zero rows, a multiple of the identity
// plus a rank-one term.
std::vector<Matrix<float>> structured_matrices(int n) {
  Matrix<float> tri(n, n, 0.0f), blocks = random_symmetric(n, 3), rank1(n, n, 0.0f);
  for (int i = 0; i < n; ++i) {
    tri(i, i) = 2.0f + 0.01f * static_cast<float>(i % 5);
    if (i > 0) tri(i, i - 1) = -1.0f;
    rank1(i, i) = 1.0f;
    for (int j = 0; j <= i; ++j) rank1(i, j) += 0.25f;
    for (int j = 0; j <= i; ++j)
      if ((i / 20) != (j / 20) || i % 7 == 3 || j % 7 == 3) blocks(i, j) = 0.0f;
  }
  return {tri, blocks, rank1};
}

// Order 140 on one thread; order 600 on 8, where a team shares the columns of the reduction's
// passes and the skipped steps come inside them (an update without products, products without
// an update).
TEST(Htdql, BitForBitOnStructuredMatrices) {
  for (const auto& [n, threads] : {std::pair{140, 1}, std::pair{600, 8}}) {
    tavik_test::ThreadCount tc(threads);
    for (const Matrix<float>& a : structured_matrices(n)) expect_published_steps(a, n);
  }
}

TEST(Htdql, EigenpairsOfRandomMatrices) {
  for (int n : {6, 33, 120}) {
    const Matrix<float> a = random_symmetric(n, 7 * n, n + 3);  // leading dimension n + 3
    Eigen r = run_htdql(a, n);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.order, n);
    for (int k = 1; k < n; ++k) EXPECT_GE(r.values[k - 1], r.values[k]);
    float scale = 0;
    for (float v : r.values) scale = std::max(scale, std::fabs(v));
    for (int k = 0; k < n; ++k) {
      double norm = 0, resid = 0;
      for (int i = 0; i < n; ++i) {
        double av = 0;
        for (int j = 0; j < n; ++j)
          av += (i >= j ? a(i, j) : a(j, i)) * static_cast<double>(r.vectors(j, k));
        resid = std::max(resid, std::fabs(av - r.values[k] * r.vectors(i, k)));
        norm += static_cast<double>(r.vectors(i, k)) * r.vectors(i, k);
      }
      EXPECT_NEAR(norm, 1.0, 1e-5);
      EXPECT_LT(resid, 2e-5 * scale * std::sqrt(n));
      for (int k2 = 0; k2 < k; ++k2) {
        double dot = 0;
        for (int i = 0; i < n; ++i) dot += static_cast<double>(r.vectors(i, k)) * r.vectors(i, k2);
        EXPECT_NEAR(dot, 0.0, 1e-5);
      }
    }
  }
}

#ifdef HAVE_LAPACK
TEST(Htdql, AgreesWithLapackSsyev) {
  for (int n : {5, 48, 200}) {
    const Matrix<float> a = random_symmetric(n, 31 * n);
    Eigen r = run_htdql(a, n);
    ASSERT_TRUE(r.ok);
    Matrix<float> lv = a;
    std::vector<float> w(n);
    int lwork = -1, info = 0;
    float query = 0;
    ssyev_("V", "L", &n, lv.data(), &n, w.data(), &query, &lwork, &info, 1, 1);
    lwork = static_cast<int>(query);
    std::vector<float> work(lwork);
    ssyev_("V", "L", &n, lv.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
    ASSERT_EQ(info, 0);
    // ssyev's values ascend; ours descend. The same sign rule applied to both sets of vectors
    // must give the same vectors wherever the eigenvalue is well separated.
    tavik::gmas(r.vectors.view(), n, n);
    tavik::gmas(lv.view(), n, n);
    const float scale = std::max(std::fabs(w[0]), std::fabs(w[n - 1]));
    for (int k = 0; k < n; ++k) {
      const int lk = n - 1 - k;
      EXPECT_NEAR(r.values[k], w[lk], 2e-6f * scale * std::sqrt(static_cast<float>(n))) << k;
      float gap = std::numeric_limits<float>::infinity();
      if (lk > 0) gap = std::min(gap, w[lk] - w[lk - 1]);
      if (lk < n - 1) gap = std::min(gap, w[lk + 1] - w[lk]);
      if (gap < 1e-3f * scale) continue;
      float positive = 0, negative = 0;
      for (int i = 0; i < n; ++i) (r.vectors(i, k) >= 0 ? positive : negative) += r.vectors(i, k) * r.vectors(i, k);
      if (std::fabs(positive - negative) < 1e-3f) continue;  // sign decided by rounding
      for (int i = 0; i < n; ++i) EXPECT_NEAR(r.vectors(i, k), lv(i, lk), 2e-4f) << k << "," << i;
    }
  }
}
#endif

TEST(Gmas, FixesSignsOfEigenvectorsExactly) {
  const int n = 40;
  Eigen r = run_htdql(random_symmetric(n, 5), n);
  ASSERT_TRUE(r.ok);
  const Matrix<float> before = r.vectors;
  tavik::gmas(r.vectors.view(), n, n - 3);  // the last three columns are not treated
  for (int k = 0; k < n; ++k) {
    float p = 0, q = 0;
    for (int i = 0; i < n; ++i) {
      const float x = before(i, k);
      if (x >= 0) p = p + x * x; else q = q + x * x;
    }
    const bool flip = k < n - 3 && q > p;
    for (int i = 0; i < n; ++i) EXPECT_EQ(r.vectors(i, k), flip ? -before(i, k) : before(i, k));
  }
}

// Above the size from which gmas shares its columns among threads (4e6 elements).
TEST(Gmas, ResultsIndependentOfThreadCount) {
  const int rows = 2100, cols = 2000;
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  Matrix<float> v0(rows + 1, cols);
  for (int j = 0; j < cols; ++j)  // every other column mostly negative
    for (int i = 0; i <= rows; ++i) v0(i, j) = dist(gen) + (j % 2 ? -0.2f : 0.2f);
  std::vector<Matrix<float>> results;
  for (int threads : tavik_test::kThreadCounts) {
    tavik_test::ThreadCount tc(threads);
    results.push_back(v0);
    tavik::gmas(results.back().view(), rows, cols);
  }
  for (std::size_t t = 1; t < results.size(); ++t)
    EXPECT_EQ(0, std::memcmp(results[t].data(), results[0].data(),
                             sizeof(float) * (rows + 1) * cols));
  int flipped = 0;
  for (int j = 0; j < cols; ++j) flipped += results[0](0, j) != v0(0, j);
  EXPECT_GT(flipped, 0);
  EXPECT_LT(flipped, cols);
}

// Regression: when the iterations failed, the part-way eigenvalues and vectors were left in
// the caller's arrays where they could be taken for a result. Now the order is 0, the call
// returns false and both are cleared.
TEST(Htdql, FailureLeavesNoPartialEigenvectors) {
  for (int n : {6, 130}) {  // worked in place, and in an aligned copy
    Matrix<float> a = random_symmetric(n, 9, n + 2);
    a(4, 1) = std::numeric_limits<float>::quiet_NaN();
    a(n + 1, 5) = 3.0f;  // below the block
    tavik_test::ListingCapture capture;
    Eigen r = run_htdql(a, n);
    EXPECT_EQ(capture.listing(),
              "0>>SBR HTDQL: EIGENVECTOR COMPUTATION TERMINATED AFTER 30 ITERATIONS\n");
    EXPECT_EQ(capture.console(), "");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.order, 0);
    EXPECT_EQ(r.values, std::vector<float>(n, 0.0f));
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) ASSERT_EQ(r.vectors(i, j), 0.0f) << n;
    EXPECT_EQ(r.vectors(n + 1, 5), 3.0f);
  }
}

// Above the orders from which the accumulation shares its blocks (384), the rotations their
// panels (400; here some 17 batches of rotations, more than the ring of batches holds, so
// slots are filled again) and the reduction its steps (512: a team shares the columns of each
// pass, which one thread takes row by row). Every thread count gives the bits of the
// published steps.
TEST(Htdql, ResultsIndependentOfThreadCount) {
  const int n = 600;
  const Matrix<float> a = random_symmetric(n, 77, n + 5);
  Matrix<float> literal = a;
  std::vector<float> literal_values;
  literal_htdql(n, literal_values, literal);
  for (int threads : tavik_test::kThreadCounts) {
    SCOPED_TRACE(threads);
    tavik_test::ThreadCount tc(threads);
    const Eigen r = run_htdql(a, n);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.values, literal_values);
    bool same = true;
    for (int j = 0; j < n; ++j)
      same = same && std::memcmp(&r.vectors(0, j), &literal(0, j), sizeof(float) * n) == 0;
    EXPECT_TRUE(same);
  }
}

// Order 1200: the reduction threaded for the steps of more than 512 rows, in several
// segments (each with the team the load of the machine allows), handing its step from one
// team to the next and then to the single thread that makes the small steps.
TEST(Htdql, ResultsIndependentOfThreadCountOverSegments) {
  const int n = 1200;
  const Matrix<float> a = random_symmetric(n, 78);
  std::vector<Eigen> results;
  for (int threads : tavik_test::kThreadCounts) {
    tavik_test::ThreadCount tc(threads);
    results.push_back(run_htdql(a, n));
    ASSERT_TRUE(results.back().ok);
  }
  for (std::size_t t = 1; t < results.size(); ++t) {
    EXPECT_EQ(results[t].values, results[0].values);
    EXPECT_EQ(0, std::memcmp(results[t].vectors.data(), results[0].vectors.data(),
                             sizeof(float) * n * n));
  }
}

}  // namespace
