// Tests of the heapsorts, ranks and the Pearson, robust, Spearman and Kendall correlations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "tavik/kernel/biweight.h"
#include "tavik/kernel/correlation_measures.h"
#include "tavik/kernel/heapsort.h"

namespace tavik {
namespace {

// Pearson correlation in 8-byte arithmetic: the reference for the rank correlations.
double pearson_double(const std::vector<double>& x, const std::vector<double>& y) {
  const double n = static_cast<double>(x.size());
  double mx = 0, my = 0;
  for (std::size_t i = 0; i < x.size(); ++i) mx += x[i], my += y[i];
  mx /= n;
  my /= n;
  double sxx = 0, syy = 0, sxy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
    sxy += (x[i] - mx) * (y[i] - my);
  }
  return sxy / std::sqrt(sxx * syy);
}

// Midranks (1-based), the textbook way.
std::vector<double> midranks(const std::vector<float>& v) {
  std::vector<double> r(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    double below = 0, equal = 0;
    for (float w : v) below += w < v[i], equal += w == v[i];
    r[i] = below + (equal + 1) / 2;
  }
  return r;
}

TEST(Heapsort, SortsAscendingWithCompanion) {
  const std::vector<std::vector<float>> cases = {
      {3, 1, 2}, {5, 4, 3, 2, 1}, {1, 1, 1}, {2, 1}, {0.5f, -3, 7, 7, -3, 0, 12, 1e-3f, 4}};
  for (const auto& c : cases) {
    std::vector<float> a = c;
    std::vector<float> b(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) b[i] = static_cast<float>(i);
    sort2(static_cast<int>(a.size()), a.data(), b.data());
    EXPECT_TRUE(std::is_sorted(a.begin(), a.end()));
    for (std::size_t i = 0; i < c.size(); ++i) EXPECT_EQ(a[i], c[static_cast<int>(b[i])]);
    std::vector<float> s = c;
    sort(static_cast<int>(s.size()), s.data());
    EXPECT_EQ(s, a);
  }
}

TEST(Heapsort, FewerThanTwoValuesAreLeftAlone) {
  float one = 4.0f;
  sort(1, &one);
  EXPECT_EQ(one, 4.0f);
  sort(0, &one);
  EXPECT_EQ(one, 4.0f);
}

TEST(Pearsn, ExactLineGivesUnitCorrelationAndTheLine) {
  const std::vector<float> x = {1, 2, 3, 4, 5, 6};
  std::vector<float> y;
  for (float v : x) y.push_back(2 * v + 1);
  float r, a, b;
  pearsn(x.data(), y.data(), 6, r, a, b);
  EXPECT_NEAR(r, 1.0f, 1e-6);
  EXPECT_NEAR(b, 2.0f, 1e-5);
  EXPECT_NEAR(a, 1.0f, 1e-5);
}

TEST(Pearsn, HandCase) {
  // x = (1,2,3), y = (2,4,7): Sxy = 5, Sxx = 2, Syy = 12.6667; r = 5/sqrt(25.3333) = 0.99339.
  const float x[] = {1, 2, 3}, y[] = {2, 4, 7};
  float r, a, b;
  pearsn(x, y, 3, r, a, b);
  EXPECT_NEAR(r, 0.993399f, 1e-5);
  EXPECT_NEAR(b, 2.5f, 1e-5);  // least-squares slope Sxy/Sxx
  EXPECT_NEAR(a, 4.333333f - 2.5f * 2, 1e-5);
}

TEST(Crank, MidranksAndTieSums) {
  struct Case {
    std::vector<float> w, ranks;
    float s;
  };
  const std::vector<Case> cases = {
      {{1, 2, 2, 3}, {1, 2.5f, 2.5f, 4}, 6},
      {{5, 5, 5}, {2, 2, 2}, 24},
      {{1, 2, 3}, {1, 2, 3}, 0},
      {{1, 1, 2, 2}, {1.5f, 1.5f, 3.5f, 3.5f}, 12},
      {{0, 4, 4}, {1, 2.5f, 2.5f}, 6},
  };
  for (const auto& c : cases) {
    std::vector<float> w = c.w;
    float s = -1;
    crank(static_cast<int>(w.size()), w.data(), s);
    EXPECT_EQ(w, c.ranks);
    EXPECT_EQ(s, c.s);
  }
}

TEST(Spear, OrderedAndReversedSeries) {
  const float x[] = {1, 2, 3, 4, 5, 6, 7};
  const float up[] = {10, 11, 15, 16, 20, 30, 31};
  const float down[] = {9, 8, 7, 6, 5, 4, 3};
  float w1[7], w2[7], d, zd, probd, rs, t, probrs;
  spear(x, up, 7, w1, w2, d, zd, probd, rs, t, probrs);
  EXPECT_EQ(d, 0.0f);
  EXPECT_EQ(rs, 1.0f);
  EXPECT_TRUE(std::isinf(t) && t > 0);
  EXPECT_EQ(probrs, 0.0f);
  spear(x, down, 7, w1, w2, d, zd, probd, rs, t, probrs);
  EXPECT_EQ(rs, -1.0f);
  EXPECT_TRUE(std::isinf(t) && t < 0);
}

TEST(Spear, HandCaseWithoutTies) {
  // d = 4 over 5 pairs: rs = 1 - 6 * 4 / 120 = 0.8; t = 0.8 sqrt(3 / 0.36) = 2.3094.
  const float x[] = {1, 2, 3, 4, 5}, y[] = {2, 1, 4, 3, 5};
  float w1[5], w2[5], d, zd, probd, rs, t, probrs;
  spear(x, y, 5, w1, w2, d, zd, probd, rs, t, probrs);
  EXPECT_EQ(d, 4.0f);
  EXPECT_NEAR(rs, 0.8f, 1e-6);
  EXPECT_NEAR(t, 2.309401f, 1e-5);
  // zd = (d - 20) / sqrt(4 * 25 * 36 / 36) = -1.6
  EXPECT_NEAR(zd, -1.6f, 1e-6);
  // Work vectors hold the ranks of the same pairs.
  const std::vector<float> y_ranks(w2, w2 + 5), x_ranks(w1, w1 + 5);
  EXPECT_EQ(y_ranks, (std::vector<float>{1, 2, 3, 4, 5}));
  EXPECT_EQ(x_ranks, (std::vector<float>{2, 1, 4, 3, 5}));
}

// Fault: the tie terms entered the rank correlation with the factor 0.5 (for 1/12) and the
// divisor fac (for its square root), so two identical series with one tie gave rs = 0.494.
TEST(SpearTieCorrection, IdenticalSeriesWithTiesGiveOne) {
  const std::vector<std::vector<float>> series = {
      {1, 2, 2, 3}, {3, 3, 1, 2, 2, 5}, {4, 4, 4, 1, 7}, {0.1f, 0.2f, 0.2f, 0.2f, 0.3f, 0.3f}};
  for (const auto& s : series) {
    const int n = static_cast<int>(s.size());
    std::vector<float> w1(s.size()), w2(s.size());
    float d, zd, probd, rs, t, probrs;
    spear(s.data(), s.data(), n, w1.data(), w2.data(), d, zd, probd, rs, t, probrs);
    EXPECT_NEAR(rs, 1.0f, 1e-6) << "n = " << n;
    EXPECT_FALSE(std::isnan(probrs));
  }
}

TEST(SpearTieCorrection, EqualsPearsonOfMidranks) {
  const std::vector<std::pair<std::vector<float>, std::vector<float>>> cases = {
      {{1, 2, 2, 3, 5, 5, 5, 8}, {2, 1, 4, 4, 3, 9, 9, 0}},
      {{1, 1, 2, 3, 4, 4}, {6, 5, 5, 3, 2, 2}},
      {{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5}, {2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4}},
  };
  for (const auto& [x, y] : cases) {
    const int n = static_cast<int>(x.size());
    std::vector<float> w1(x.size()), w2(x.size());
    float d, zd, probd, rs, t, probrs;
    spear(x.data(), y.data(), n, w1.data(), w2.data(), d, zd, probd, rs, t, probrs);
    EXPECT_NEAR(rs, pearson_double(midranks(x), midranks(y)), 2e-6);
    EXPECT_GT(probrs, 0.0f);
    EXPECT_LE(probrs, 1.0f);
  }
}

TEST(SpearTieCorrection, AllRanksTiedHaveNoCorrelation) {
  const float x[] = {2, 2, 2, 2}, y[] = {1, 2, 3, 4};
  float w1[4], w2[4], d, zd, probd, rs, t, probrs;
  spear(x, y, 4, w1, w2, d, zd, probd, rs, t, probrs);
  EXPECT_TRUE(std::isnan(rs));
  EXPECT_TRUE(std::isnan(probrs));
}

TEST(Kendl1, OrderedSeriesAndHandCase) {
  const float x[] = {1, 2, 3, 4, 5}, up[] = {2, 3, 5, 8, 13}, y[] = {2, 1, 4, 3, 5};
  float tau, z, p;
  kendl1(x, up, 5, tau, z, p);
  EXPECT_EQ(tau, 1.0f);
  // 8 concordant, 2 discordant pairs: tau = 0.6, z = 0.6 / sqrt(30 / 180).
  kendl1(x, y, 5, tau, z, p);
  EXPECT_NEAR(tau, 0.6f, 1e-6);
  EXPECT_NEAR(z, 1.469694f, 1e-5);
  EXPECT_NEAR(p, 0.1416f, 2e-3);  // normal two-tailed probability of 1.4697
}

TEST(Kendl1, TiesCountOnlyInTheirOwnSeries) {
  // x ties in pair (1,2), y ties in pair (3,4): pairs_x = 5, pairs_y = 5, score = 4.
  const float x[] = {1, 1, 2, 3}, y[] = {1, 2, 3, 3};
  float tau, z, p;
  kendl1(x, y, 4, tau, z, p);
  EXPECT_NEAR(tau, 4.0f / 5.0f, 1e-6);
}

TEST(Kendl1, LongSeriesWithTiesMatchTauB) {
  // Textbook tau-b over every pair, with many ties in both series.
  std::vector<float> x, y;
  for (int i = 0; i < 75; ++i) {
    x.push_back(static_cast<float>((i * 7) % 11));
    y.push_back(static_cast<float>((i * 5) % 13) + 0.5f * static_cast<float>(i % 3));
  }
  long conc = 0, disc = 0, tx = 0, ty = 0;
  for (int j = 0; j < 75; ++j) {
    for (int k = j + 1; k < 75; ++k) {
      const double s = (double(x[j]) - x[k]) * (double(y[j]) - y[k]);
      if (s > 0) ++conc;
      else if (s < 0) ++disc;
      else tx += x[j] != x[k], ty += y[j] != y[k];
    }
  }
  const double want = (conc - disc) / std::sqrt(double(conc + disc + tx) * double(conc + disc + ty));
  float tau, z, p;
  kendl1(x.data(), y.data(), 75, tau, z, p);
  EXPECT_NEAR(tau, want, 1e-6);
}

TEST(Tutest, IdenticalSamplesAndHandCase) {
  const float a[] = {1, 2, 3, 4, 5};
  float t, p;
  tutest(a, 5, a, 5, t, p);
  EXPECT_EQ(t, 0.0f);
  EXPECT_EQ(p, 1.0f);
  // Means 3 and 5, variances 2.5 and 2.5: t = -2 / sqrt(1) = -2, df = 1 / (2 * 0.0625) = 8.
  const float b[] = {3, 4, 5, 6, 7};
  tutest(a, 5, b, 5, t, p);
  EXPECT_NEAR(t, -2.0f, 1e-6);
  EXPECT_GT(p, 0.05f);
  EXPECT_LT(p, 0.1f);
}

TEST(Tutest, SamplesWithoutVariance) {
  const float a[] = {2, 2, 2}, b[] = {3, 3, 3};
  float t, p;
  tutest(a, 3, a, 3, t, p);
  EXPECT_EQ(t, 0.0f);
  EXPECT_EQ(p, 1.0f);
  tutest(a, 3, b, 3, t, p);
  EXPECT_TRUE(std::isinf(t) && t < 0);
  EXPECT_EQ(p, 0.0f);
}

TEST(Tutest, DegreesOfFreedomOfTinyValuesDoNotUnderflow) {
  // Values around 1e-20 have variances near 1e-40, whose squares underflow to 0: the degrees
  // of freedom were 0/0. Around 1e-11 the squares are below the smallest normal float and
  // keep only a few digits: the degrees of freedom came out far from their value. They must
  // be those of the same samples unscaled.
  struct Case {
    std::vector<float> a, b;
  } cases[] = {
      {{1, 2, 3, 4, 5}, {3, 4, 5, 6, 7}},           // equal variances: df = 8
      {{1, 2, 3, 4, 5}, {3, 3.5f, 7, 9, 2, 4, 8}},  // unequal counts and variances
      {{2, 2, 2, 2}, {1, 4, 2, 6, 3}},              // one sample without variance: df = 4
  };
  for (const float scale : {1e-11f, 1e-15f, 1e-20f}) {
    for (const Case& c : cases) {
      float t_ref, p_ref;
      tutest(c.a.data(), int(c.a.size()), c.b.data(), int(c.b.size()), t_ref, p_ref);
      std::vector<float> a = c.a, b = c.b;
      for (float& v : a) v *= scale;
      for (float& v : b) v *= scale;
      float t, p;
      tutest(a.data(), int(a.size()), b.data(), int(b.size()), t, p);
      SCOPED_TRACE(testing::Message() << scale << ": " << c.a.size() << " " << c.b.size());
      EXPECT_NEAR(t, t_ref, 1e-3f * std::fabs(t_ref));
      EXPECT_NEAR(p, p_ref, 1e-4f);
    }
  }
}

TEST(Tutest, UndefinedSamplesGiveNoProbability) {
  // A NaN or infinite value, or a sample of one value (variance 0/0): no probability, never
  // a degrees of freedom converted from a non-finite value.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float b[] = {3, 4, 5, 6, 7};
  const std::vector<std::vector<float>> samples = {
      {1, nan, 3, 4}, {1, 2, inf, 4}, {1e20f, -1e20f, 3e20f, 2}, {2}};
  for (const std::vector<float>& a : samples) {
    float t, p;
    tutest(a.data(), int(a.size()), b, 5, t, p);
    EXPECT_TRUE(std::isnan(p)) << a[0] << " " << a.size() << ": p = " << p;
  }
}

TEST(Avevar, MeanAndVariance) {
  const float a[] = {1, 2, 3, 4};
  float ave, var;
  avevar(a, 4, ave, var);
  EXPECT_EQ(ave, 2.5f);
  EXPECT_NEAR(var, 1.6666666f, 1e-6);
}

struct BiwgtOut {
  BiwgtPath path;
  float location = 7, scale = 7, scale_error = 7, ratio = 7;
  int steps = -1;
  std::string_view message = "untouched";
};

BiwgtOut run_biwgt(std::vector<float> x, float c = 9.0f) {
  BiwgtOut o;
  std::vector<float> work(x.size() + 1);
  o.path = biwgt(x.data(), work.data(), c, static_cast<int>(x.size()), o.location, o.scale,
                 o.scale_error, o.ratio, o.steps, o.message);
  return o;
}

TEST(Biwgt, FiveValuesUseMedianAndMad) {
  // Median 3, absolute deviations (2, 1, 0, 1, 7) -> MAD 1, scale 1.5.
  const BiwgtOut o = run_biwgt({4, 1, 3, 10, 2});
  EXPECT_EQ(o.path, BiwgtPath::Small);
  EXPECT_EQ(o.location, 3.0f);
  EXPECT_EQ(o.scale, 1.5f);
  EXPECT_NEAR(o.scale_error, 1.5f / std::sqrt(5.0f), 1e-7);
  EXPECT_EQ(o.steps, 0);
  EXPECT_EQ(o.message, "untouched");
  EXPECT_EQ(o.ratio, 7.0f);
}

TEST(Biwgt, EvenCountAndIteration) {
  // Six values: median (3 + 4)/2, MAD the mean of the two middle absolute deviations.
  const BiwgtOut o = run_biwgt({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(o.path, BiwgtPath::Converged);
  EXPECT_GE(o.steps, 1);
  EXPECT_NEAR(o.location, 3.5f, 1e-3);  // symmetric data
  EXPECT_GT(o.scale, 0.0f);
  EXPECT_EQ(o.message, "untouched");
}

TEST(Biwgt, EarlyReturns) {
  BiwgtOut o = run_biwgt({4, 4, 4, 1, 9});
  EXPECT_EQ(o.path, BiwgtPath::ZeroMad);
  EXPECT_EQ(o.location, 4.0f);
  EXPECT_EQ(o.scale, 7.0f);
  EXPECT_EQ(o.message, "FATAL ERROR: MAD .LE. 0");

  o = run_biwgt({2.5f});
  EXPECT_EQ(o.path, BiwgtPath::OneValue);
  EXPECT_EQ(o.scale, -999.0f);
  EXPECT_EQ(o.ratio, -999.0f);
  EXPECT_EQ(o.location, 7.0f);
  EXPECT_EQ(o.message, "WARNING ERROR: N = 1, NO MEAN OR VARIANCE COMPUTED");

  o = run_biwgt({});
  EXPECT_EQ(o.path, BiwgtPath::NoValues);
  EXPECT_EQ(o.location, -999.0f);
  EXPECT_EQ(o.message, "FATAL ERROR: N IS ZERO OR NEGATIVE");
}

// Fault: the location iteration had no bound, and a zero or NaN derivative sum made it loop
// for ever (|NaN - T| <= 0.001 is never true).
TEST(BiwgtUnboundedIteration, DivergingLocationStopsAtTheMedian) {
  // With a small tuning constant no value lies within c MAD of the median: the first Newton
  // step divides 0 by 0.
  const std::vector<float> x = {3.3459348678588867f, 1.4579106569290161f, -0.6041378378868103f,
                                -1.1083736419677734f, 4.703126430511475f, 0.8526884913444519f,
                                -1.0144561529159546f, 1.2967536449432373f, -1.116637110710144f,
                                -1.5695602893829346f};
  const BiwgtOut o = run_biwgt(x, 0.5f);
  EXPECT_EQ(o.path, BiwgtPath::NoConvergence);
  EXPECT_EQ(o.steps, 1);
  std::vector<float> sorted = x;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(o.location, (sorted[4] + sorted[5]) * 0.5f);
  EXPECT_EQ(o.scale, 7.0f);
  EXPECT_EQ(o.message, "FATAL ERROR: BIWEIGHT LOCATION DID NOT CONVERGE");
}

TEST(BiwgtUnboundedIteration, CyclingLocationStopsAfterTheStepLimit) {
  // These eleven values make the location steps cycle without settling.
  const std::vector<float> x = {-1.4908711910247803f, -1.5079184770584106f, -0.6799032092094421f,
                                0.08478100597858429f, 0.7326126098632812f,  2.8452374935150146f,
                                -0.042317237704992294f, -0.6800879836082458f, -1.256650447845459f,
                                -3.501187562942505f, -1.5397052764892578f};
  const BiwgtOut o = run_biwgt(x, 1.5f);
  EXPECT_EQ(o.path, BiwgtPath::NoConvergence);
  EXPECT_EQ(o.steps, kBiwgtMaxSteps);
  EXPECT_EQ(o.location, -0.6800879836082458f);  // the median
  EXPECT_EQ(o.message, "FATAL ERROR: BIWEIGHT LOCATION DID NOT CONVERGE");
}

TEST(BiwgtUnboundedIteration, NanValuesStop) {
  const float nan = std::nanf("");
  for (const std::vector<float>& x : {std::vector<float>{nan, nan, nan, nan, nan, nan, nan},
                                      std::vector<float>{1, nan, 3, nan, 5, nan, 7, nan}}) {
    const BiwgtOut o = run_biwgt(x);
    EXPECT_NE(o.path, BiwgtPath::Converged);
    EXPECT_NE(o.message, "untouched");
  }
}

TEST(Robcor, LeavesInputsAndFollowsALine) {
  std::vector<float> x = {1, 3, 2, 5, 4, 7, 6, 9, 8, 10, 12, 11};
  std::vector<float> y;
  for (float v : x) y.push_back(3 * v - 2);
  const std::vector<float> x0 = x, y0 = y;
  std::vector<float> u(12), wu(12), v(12), wv(12);
  float r, a, b;
  robcor(x.data(), y.data(), u.data(), wu.data(), v.data(), wv.data(), 12, r, a, b, 9.0f);
  EXPECT_EQ(x, x0);
  EXPECT_EQ(y, y0);
  // An exact line: the differences have no spread, r is +1 (up to rounding of the scales).
  EXPECT_NEAR(r, 1.0f, 1e-4);
  EXPECT_NEAR(b, 3.0f, 1e-3);
  EXPECT_NEAR(a, -2.0f, 1e-2);
}

TEST(Robcor, NoisyDataAgreeWithPearson) {
  std::vector<float> x, y;
  for (int i = 0; i < 40; ++i) {
    x.push_back(std::sin(0.7f * i) + 0.05f * i);
    y.push_back(0.8f * x.back() + 0.3f * std::cos(1.3f * i));
  }
  std::vector<float> u(40), wu(40), v(40), wv(40);
  float r, a, b, pr, pa, pb;
  robcor(x.data(), y.data(), u.data(), wu.data(), v.data(), wv.data(), 40, r, a, b, 9.0f);
  pearsn(x.data(), y.data(), 40, pr, pa, pb);
  EXPECT_NEAR(r, pr, 0.05);
  EXPECT_GT(r, 0.0f);
  EXPECT_LT(r, 1.0f);
}

// Fault: when biwgt returned early inside robcor, robcor went on with the scale that an
// earlier call had left in static storage and returned a plausible but baseless r.
TEST(RobcorStaleScale, EarlyReturnGivesNoCorrelation) {
  std::vector<float> u(10), wu(10), v(10), wv(10);
  float r, a, b;
  const float x1[] = {1, 4, 2, 8, 5, 7, 3, 9, 6, 10};
  const float y1[] = {2, 3, 1, 7, 6, 9, 4, 8, 5, 11};
  robcor(x1, y1, u.data(), wu.data(), v.data(), wv.data(), 10, r, a, b, 9.0f);
  ASSERT_TRUE(std::isfinite(r));
  // Now y with more than half of its values equal: no biweight scale for y.
  const float y2[] = {5, 5, 5, 5, 5, 5, 1, 9, 2, 8};
  robcor(x1, y2, u.data(), wu.data(), v.data(), wv.data(), 10, r, a, b, 9.0f);
  EXPECT_TRUE(std::isnan(r));
  EXPECT_TRUE(std::isnan(a));
  EXPECT_TRUE(std::isnan(b));
  // One value only.
  robcor(x1, y1, u.data(), wu.data(), v.data(), wv.data(), 1, r, a, b, 9.0f);
  EXPECT_TRUE(std::isnan(r));
}

}  // namespace
}  // namespace tavik
