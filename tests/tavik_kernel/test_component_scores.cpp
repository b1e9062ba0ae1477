// Tests of component_scores: the sums of the plain loop (each score summed over the predictors
// in list order from 0) bit for bit, for any shape of the blocks and any thread count.
#include "tavik/kernel/component_scores.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "tests/tavik_kernel/thread_count.h"

namespace {

using tavik::Matrix;

struct Case {
  int rows, n, k;
};

struct Data {
  Matrix<float> x, v;
  std::vector<std::int32_t> list;
};

// Predictors with a leading dimension above the rows used, a list that skips and reorders
// columns, and eigenvector-like loadings with a leading dimension above n.
Data make_data(const Case& c) {
  std::mt19937 gen(static_cast<unsigned>(c.rows * 7 + c.n * 3 + c.k));
  std::normal_distribution<float> dist(0.0f, 1.0f);
  Data d{Matrix<float>(c.rows + 5, 2 * c.n + 1), Matrix<float>(c.n + 3, c.k + 1), {}};
  for (int j = 0; j < d.x.cols(); ++j)
    for (int t = 0; t < d.x.rows(); ++t) d.x(t, j) = dist(gen);
  for (int j = 0; j < d.v.cols(); ++j)
    for (int q = 0; q < d.v.rows(); ++q) d.v(q, j) = dist(gen) * 0.1f;
  for (int q = 0; q < c.n; ++q) d.list.push_back(2 * (c.n - q));  // columns 2n, 2n-2, ..., 2
  return d;
}

// The definition as a plain loop: score(t, l) = sum over q, in list order, of x * v.
Matrix<float> reference(const Data& d, const Case& c) {
  Matrix<float> s(c.rows, c.k, 0.0f);
  for (int l = 0; l < c.k; ++l)
    for (int t = 0; t < c.rows; ++t) {
      float sum = 0.0f;
      for (int q = 0; q < c.n; ++q) sum = sum + d.x(t, d.list[q] - 1) * d.v(q, l);
      s(t, l) = sum;
    }
  return s;
}

Matrix<float> scores(const Data& d, const Case& c) {
  Matrix<float> s(c.rows + 2, c.k + 1, -7.0f);  // the extra row and column stay as they are
  tavik::component_scores(d.x.cview(), d.list, d.v.cview(), c.k, c.rows, s.view());
  for (int t = 0; t < c.rows + 2; ++t) EXPECT_EQ(s(t, c.k), -7.0f);
  for (int l = 0; l <= c.k; ++l) {
    EXPECT_EQ(s(c.rows, l), -7.0f);
    EXPECT_EQ(s(c.rows + 1, l), -7.0f);
  }
  return s;
}

bool same_bits(const Matrix<float>& a, const Matrix<float>& b, int rows, int k) {
  for (int l = 0; l < k; ++l)
    if (std::memcmp(&a(0, l), &b(0, l), sizeof(float) * rows) != 0) return false;
  return true;
}

// Rows that fill no block, one, and some with a remainder; component counts below, at and
// past the group of components summed together, with a remainder group; one predictor.
TEST(ComponentScores, EqualThePlainSumsBitForBit) {
  const Case cases[] = {{1, 1, 1},   {5, 3, 2},    {32, 4, 8},  {33, 7, 9},
                        {200, 2, 1}, {150, 40, 17}, {600, 60, 23}, {71, 130, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.n << ", k " << c.k);
    const Data d = make_data(c);
    EXPECT_TRUE(same_bits(scores(d, c), reference(d, c), c.rows, c.k));
  }
}

// Above the size from which the blocks of rows are shared among threads (1e8 multiply-adds).
TEST(ComponentScores, ResultsIndependentOfThreadCount) {
  const Case c{1200, 400, 220};
  const Data d = make_data(c);
  const Matrix<float> ref = reference(d, c);
  for (int threads : tavik_test::kThreadCounts) {
    SCOPED_TRACE(threads);
    tavik_test::ThreadCount tc(threads);
    EXPECT_TRUE(same_bits(scores(d, c), ref, c.rows, c.k));
  }
}

TEST(ComponentScores, NothingToDoLeavesTheScores) {
  const Case c{10, 3, 2};
  const Data d = make_data(c);
  Matrix<float> s(10, 2, -7.0f);
  tavik::component_scores(d.x.cview(), d.list, d.v.cview(), 0, 10, s.view());
  tavik::component_scores(d.x.cview(), d.list, d.v.cview(), 2, 0, s.view());
  for (int l = 0; l < 2; ++l)
    for (int t = 0; t < 10; ++t) EXPECT_EQ(s(t, l), -7.0f);
}

}  // namespace
