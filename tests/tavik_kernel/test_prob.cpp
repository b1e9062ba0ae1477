// Tests of prob: the worked examples, exact distribution values within the error of the
// approximations, the special returns and the zero-degrees-of-freedom fault.
#include "tavik/kernel/prob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using tavik::prob;

struct Example {
  int kind;
  float statistic;
  int df1, df2;
  float expected;  // as printed to four decimals
};

TEST(Prob, WorkedExamples) {
  const Example examples[] = {
      {3, 1.96f, 0, 0, 0.0500f},   {3, -1.96f, 0, 0, 0.0500f}, {3, 2.5758f, 0, 0, 0.0100f},
      {3, 0.0f, 0, 0, 1.0000f},    {2, 2.0f, 10, 0, 0.0710f},  {2, 2.228f, 10, 0, 0.0483f},
      {2, 0.5f, 10, 0, 0.6319f},   {2, 2.0f, 2, 0, 0.1843f},   {4, 3.0f, 2, 20, 0.0712f},
      {4, 0.5f, 3, 10, 0.6933f},   {1, 3.84f, 1, 0, 0.0473f},  {1, 18.307f, 10, 0, 0.0498f},
  };
  for (const Example& e : examples)
    EXPECT_NEAR(prob(e.kind, e.statistic, e.df1, e.df2), e.expected, 0.6e-4)
        << "kind " << e.kind << " statistic " << e.statistic << " df " << e.df1 << "," << e.df2;
}

// Exact values from tests/tavik_kernel/gen/prob_exact.py (mpmath).
struct ExactCase {
  int kind;
  float statistic;
  int df1, df2;
  double exact;
};
const ExactCase kExact[] = {
    {1, 0.1f, 1, 0, 0.751829634},
    {1, 0.5f, 1, 0, 0.4795001222},
    {1, 1.0f, 1, 0, 0.3173105079},
    {1, 3.84f, 1, 0, 0.05004352125},
    {1, 6.63f, 1, 0, 0.01002752645},
    {1, 0.3f, 2, 0, 0.8607079764},
    {1, 2.0f, 2, 0, 0.3678794412},
    {1, 5.99f, 2, 0, 0.05003662709},
    {1, 1.0f, 5, 0, 0.9625657732},
    {1, 4.35f, 5, 0, 0.500200121},
    {1, 11.07f, 5, 0, 0.05000961862},
    {1, 3.0f, 10, 0, 0.9814240638},
    {1, 9.34f, 10, 0, 0.5001688032},
    {1, 9.5f, 10, 0, 0.4853975578},
    {1, 18.307f, 10, 0, 0.05000058909},
    {1, 20.0f, 30, 0, 0.9165415271},
    {1, 29.3f, 30, 0, 0.5018809692},
    {1, 43.77f, 30, 0, 0.05003083087},
    {2, 0.5f, 2, 0, 0.6666666667},
    {2, 2.0f, 2, 0, 0.1835034191},
    {2, 4.3f, 2, 0, 0.05005715412},
    {2, 0.3f, 5, 0, 0.7762490423},
    {2, 1.0f, 5, 0, 0.3632174676},
    {2, 2.571f, 5, 0, 0.04997463468},
    {2, 0.5f, 10, 0, 0.6278936057},
    {2, 2.0f, 10, 0, 0.07338803477},
    {2, 2.228f, 10, 0, 0.05001177182},
    {2, 3.169f, 10, 0, 0.01000463336},
    {2, 0.95f, 12, 0, 0.3608539163},
    {2, 1.0f, 30, 0, 0.3253086154},
    {2, 2.042f, 30, 0, 0.05002867066},
    {2, 0.2f, 100, 0, 0.8418867362},
    {2, 1.984f, 100, 0, 0.0499967738},
    {2, 2.626f, 100, 0, 0.0099969959},
    {3, 0.25f, 0, 0, 0.8025873486},
    {3, 1.0f, 0, 0, 0.3173105079},
    {3, 1.645f, 0, 0, 0.09996981108},
    {3, 1.96f, 0, 0, 0.0499957903},
    {3, 2.5758f, 0, 0, 0.01000084748},
    {3, 3.5f, 0, 0, 0.0004652581581},
    {4, 0.5f, 2, 20, 0.6139132535},
    {4, 3.0f, 2, 20, 0.07253815029},
    {4, 5.85f, 2, 20, 0.009993263397},
    {4, 0.5f, 3, 10, 0.6906222455},
    {4, 3.71f, 3, 10, 0.04994250539},
    {4, 0.2f, 1, 5, 0.6734284355},
    {4, 6.61f, 1, 5, 0.04997511822},
    {4, 0.4f, 5, 2, 0.8232233047},
    {4, 19.3f, 5, 2, 0.04999102739},
    {4, 0.7f, 4, 3, 0.6413748088},
    {4, 9.12f, 4, 3, 0.04997927188},
    {4, 1.1f, 10, 2, 0.5662428325},
    {4, 1.0f, 10, 50, 0.4563569055},
    {4, 2.7f, 10, 50, 0.009955410661},
};

// Paulson's approximation with the small-df2 correction and the 26.2.17 polynomial stay
// within 0.01 of the exact tails over these cases, and within 0.006 once every degrees of
// freedom is at least 5.
TEST(Prob, CloseToExactDistributions) {
  for (const ExactCase& c : kExact) {
    const float p = prob(c.kind, c.statistic, c.df1, c.df2);
    const bool large_df = c.kind == 3 || (c.df1 >= 5 && (c.kind != 4 || c.df2 >= 5));
    EXPECT_NEAR(p, c.exact, large_df ? 0.006 : 0.01)
        << "kind " << c.kind << " statistic " << c.statistic << " df " << c.df1 << "," << c.df2;
    EXPECT_GE(p, 0.0f);
    EXPECT_LE(p, 1.0f);
  }
}

TEST(Prob, ZeroStatisticOrDegreesOfFreedomGiveExactlyOne) {
  const Example ones[] = {
      {1, 0.0f, 5, 0, 1.0f}, {2, 0.0f, 5, 0, 1.0f}, {4, 0.0f, 2, 9, 1.0f},  {2, 2.5f, 0, 0, 1.0f},
      {4, 2.5f, 0, 9, 1.0f}, {4, 2.5f, 3, 0, 1.0f}, {7, 0.0f, 3, 3, 1.0f},
  };
  for (const Example& e : ones) EXPECT_EQ(prob(e.kind, e.statistic, e.df1, e.df2), 1.0f);
}

// Regression: a chi-square with zero degrees of freedom formed 0 x infinity and returned NaN.
TEST(Prob, ChiSquareZeroDfReturnsOneNotNaN) {
  for (int kind : {1, 0, 5, -2})
    for (float x : {0.0f, 3.5f, -1.0f}) EXPECT_EQ(prob(kind, x, 0, 7), 1.0f) << kind << " " << x;
}

TEST(Prob, OtherKindsAreChiSquare) {
  for (int kind : {0, 5, 99, -1})
    for (float x : {0.7f, 3.84f, 25.0f}) EXPECT_EQ(prob(kind, x, 3, 40), prob(1, x, 3, 0));
}

TEST(Prob, ExtremeStatistics) {
  EXPECT_EQ(prob(3, 30.0f, 0, 0), 0.0f);     // z squared above 248
  EXPECT_LT(prob(4, 1e30f, 3, 30), 1e-20f);  // far upper tail (Paulson's z levels off)
  EXPECT_GT(prob(4, 1e-30f, 3, 30), 0.999f);  // far lower tail, flipped
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(prob(2, inf, 10, 0), 0.0f);      // correlation of exactly 1
  EXPECT_EQ(prob(2, -inf, 10, 0), 0.0f);
  EXPECT_EQ(prob(4, inf, 2, 20), 0.0f);
  EXPECT_EQ(prob(1, inf, 4, 0), 0.0f);
  EXPECT_EQ(prob(3, inf, 0, 0), 0.0f);
}

// Regression: the approximating normal deviate lost its sign, so a statistic just below the
// median of its F distribution (t between 0.7 and 1 with 12 df; F near 1 with (10, 2) df) got
// the smaller tail: t = 0.95 gave 0.64 where the exact value is 0.36, and the probability rose
// with the statistic.
TEST(Prob, StatisticBelowMedianTakesTheLargerTail) {
  struct Kind {
    int kind, df1, df2;
  };
  for (const Kind k : {Kind{2, 12, 0}, Kind{2, 3, 0}, Kind{4, 10, 2}, Kind{4, 2, 10}, Kind{1, 1, 0},
                       Kind{1, 6, 0}}) {
    float last = 1.0f;
    for (float x = 0.05f; x < 12.0f; x += 0.05f) {
      const float p = prob(k.kind, x, k.df1, k.df2);
      EXPECT_LE(p, last + 1e-6f) << "kind " << k.kind << " df " << k.df1 << " x " << x;
      last = p;
    }
  }
  EXPECT_NEAR(prob(2, 0.95f, 12, 0), 0.3609, 0.01);  // exact two-tailed t
  EXPECT_NEAR(prob(4, 1.1f, 10, 2), 0.5662, 0.02);   // exact upper F tail
}

}  // namespace
