// Tests of armodl, memcof, albino, bckcst and adred: worked examples, Burg's method against an
// independent 8-byte computation, the order search, reddening as the inverse of prewhitening,
// the backcast capacity, mended faults and independence from the thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tavik/kernel/ar_models.h"
#include "tests/tavik_kernel/gen/ar_expected.h"
#include "tests/tavik_kernel/listing_capture.h"
#include "tests/tavik_kernel/thread_count.h"
#include "textio/io.h"

namespace {

using tavik::kArMaxOrder;
using tavik::kArTableRows;

struct Fit {
  int order = -1;
  float rsq = 0, aic = 0;
  std::vector<float> coeffs;
};

Fit fit(std::vector<float> x, int max_order = kArMaxOrder) {
  const int n = static_cast<int>(x.size());
  Fit r;
  r.coeffs.assign(max_order + 1, 0.0f);
  std::vector<float> f(n), b(n), g(max_order);
  tavik::memcof(x, n, max_order, r.order, r.rsq, r.aic, r.coeffs, f, b, g);
  return r;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A series matrix of the given columns (equal lengths) with `capacity` rows, and armodl's
// other arrays, sized to the data.
struct ArRun {
  tavik::Matrix<float> x;
  tavik::Matrix<float> table;
  std::vector<float> w1, w2, w3;
  int n_years, n_vars;

  ArRun(const std::vector<std::vector<float>>& columns, int capacity)
      : x(capacity, static_cast<int>(columns.size())),
        table(kArTableRows, static_cast<int>(columns.size()), -7.0f),
        w1(capacity + kArMaxOrder),
        w2(capacity),
        w3(capacity),
        n_years(static_cast<int>(columns[0].size())),
        n_vars(static_cast<int>(columns.size())) {
    for (int j = 0; j < n_vars; ++j)
      for (int i = 0; i < n_years; ++i) x(i, j) = columns[j][i];
  }
  void run(int first_year, int ar_first_year, int ar_n_years, int max_years,
           int max_order = kArMaxOrder) {
    max_order_ = max_order;
    tavik::armodl(x, table, n_years, n_vars, first_year, ar_n_years, ar_first_year, w1, w2, w3,
                  tavik_test::ListingCapture::kUnit, max_years, max_order);
  }
  int order(int j) const { return static_cast<int>(table(tavik::ar_order_row(max_order_), j)); }
  int max_order_ = kArMaxOrder;
};

// Runs `body`, which must end the run with a program stop; returns the console.
template <class F>
std::string expect_stop(tavik_test::ListingCapture& capture, F body) {
  bool stopped = false;
  try {
    body();
  } catch (const textio::ProgramStop& s) {
    stopped = true;
    EXPECT_EQ(s.text, " ");
  }
  EXPECT_TRUE(stopped);
  return capture.console();
}

const std::vector<float> kOrderOne = {2, 3, 5, 4, 6, 8, 7, 9, 8, 6, 5, 6, 4, 3, 4, 2, 1, 3, 2, 4};
const std::vector<float> kWhite = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};

// ---- memcof: worked examples and the order search ----

TEST(Memcof, WorkedExampleChoosesOrderOne) {
  const Fit r = fit(kOrderOne);
  EXPECT_EQ(r.order, 1);
  EXPECT_NEAR(r.rsq, 0.567f, 5e-4);
  EXPECT_NEAR(r.aic, 19.48f, 5e-3);
  EXPECT_NEAR(r.coeffs[0], 0.753f, 5e-4);
}

TEST(Memcof, WorkedExampleAboveWhiteNoiseCriterionChoosesOrderZero) {
  const Fit r = fit(kWhite);
  EXPECT_EQ(r.order, 0);
  EXPECT_EQ(r.rsq, 0.0f);
  EXPECT_NEAR(r.aic, 40.71f, 5e-3);
}

TEST(Memcof, CentresTheSeriesInPlace) {
  std::vector<float> x = kOrderOne;
  std::vector<float> c(11), f(20), b(20), g(10);
  int order;
  float rsq, aic;
  tavik::memcof(x, 20, 10, order, rsq, aic, c, f, b, g);
  const float mean = 92.0f / 20.0f;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(x[i], kOrderOne[i] - mean);
}

// Burg's method against the textbook computation (forward and backward errors recomputed
// from the coefficients at every order, in 8-byte arithmetic).
TEST(Memcof, MatchesIndependentBurgComputation) {
  for (const auto& c : ar_expected::kCases) {
    SCOPED_TRACE(c.name);
    const Fit r = fit(c.x);
    ASSERT_EQ(r.order, c.order);
    EXPECT_NEAR(r.rsq, c.rsq, 2e-4);
    EXPECT_NEAR(r.aic, c.aic, 1e-5 * std::fabs(c.aic) + 5e-3);
    for (int i = 0; i < c.order; ++i) EXPECT_NEAR(r.coeffs[i], c.coeffs[i], 2e-4) << i;
  }
}

// An AR period of N years: the small-sample term of order N-2 is infinite (and beyond it not a
// reward), so the order is at most N-3 and every output is a number.
TEST(Memcof, ShortPeriodsLimitTheOrder) {
  const std::vector<float> trend = {1, 2.5f, 2, 4, 5.5f, 5, 7, 8.5f, 8, 10, 11.5f, 11};
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    const Fit r = fit(std::vector<float>(trend.begin(), trend.begin() + n));
    EXPECT_GE(r.order, 0);
    EXPECT_LE(r.order, std::max(n - 3, 0));
    EXPECT_FALSE(std::isnan(r.rsq));
    EXPECT_FALSE(std::isnan(r.aic));
    for (int i = 0; i < r.order; ++i) EXPECT_TRUE(std::isfinite(r.coeffs[i]));
  }
}

// Faults mended: a constant series (no prediction error at order 1) and an exactly
// predictable one (error 0 after order 1) gave 0/0 coefficients and an order left from the
// previous series.
TEST(Memcof, ConstantAndExactlyPredictableSeriesGiveNumbers) {
  const Fit flat = fit(std::vector<float>(30, 4.25f));
  EXPECT_EQ(flat.order, 0);
  EXPECT_EQ(flat.rsq, 0.0f);

  std::vector<float> alternating(30);
  for (int i = 0; i < 30; ++i) alternating[i] = i % 2 ? 1.0f : -1.0f;
  const Fit alt = fit(alternating);
  EXPECT_EQ(alt.order, 1);
  EXPECT_EQ(alt.coeffs[0], -1.0f);
  EXPECT_EQ(alt.rsq, 1.0f);
}

// When the criterion falls at every order up to the maximum, the maximum order is chosen with
// its own coefficients, RSQ and AICc (no order left over from an earlier call).
TEST(Memcof, CriterionFallingToTheMaximumChoosesTheMaximum) {
  std::vector<float> x = kOrderOne;
  Fit r;
  r.order = 5;  // an earlier series' order in the caller's variable
  r.coeffs.assign(2, 0.0f);
  std::vector<float> f(20), b(20), g(1);
  tavik::memcof(x, 20, 1, r.order, r.rsq, r.aic, r.coeffs, f, b, g);
  EXPECT_EQ(r.order, 1);
  EXPECT_NEAR(r.rsq, 0.567f, 5e-4);
  EXPECT_NEAR(r.aic, 19.48f, 5e-3);
  EXPECT_NEAR(r.coeffs[0], 0.753f, 5e-4);
  // The white series: the criterion of order 1 lies above AIC0.
  x = kWhite;
  r.order = 5;
  tavik::memcof(x, 20, 1, r.order, r.rsq, r.aic, r.coeffs, f, b, g);
  EXPECT_EQ(r.order, 0);
  EXPECT_EQ(r.rsq, 0.0f);
}

// ---- albino, bckcst, adred: worked examples ----

TEST(Albino, WorkedExampleKeepsEveryYear) {
  std::vector<float> x = {1, 2, 3, 4}, w(5);
  const std::vector<float> phi = {0.5f};
  tavik::albino(x, w, 4, 1, phi, 5);
  EXPECT_EQ(x, (std::vector<float>{1.375f, 2.75f, 3.25f, 3.75f}));
  EXPECT_EQ(w[0], -0.75f);  // the backcast
}

TEST(Albino, OrderZeroLeavesTheSeries) {
  std::vector<float> x = kWhite, w(20);
  tavik::albino(x, w, 20, 0, {}, 0);
  for (int i = 0; i < 20; ++i) EXPECT_NEAR(x[i], kWhite[i], 1e-6);
}

TEST(Adred, WorkedExamples) {
  const std::vector<float> phi = {0.5f};
  struct Case {
    int first, last;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {0, 3, {-0.3125f, 0.59375f, 0.046875f, -0.2265625f}},  // centring value 0.25
      {1, 2, {-0.625f, 0.1875f, -0.40625f, -0.703125f}},     // centring value 0.5
  };
  for (const auto& c : cases) {
    std::vector<float> x = {0, 1, 0, 0}, w(5);
    tavik::adred(x, w, phi, 1, 4, 0.0f, c.first, c.last, 5);
    EXPECT_EQ(x, c.expected);
  }
  std::vector<float> x = {0, 1, 0, 0}, w(5);
  tavik::adred(x, w, phi, 1, 4, 10.0f, 0, 3, 5);
  EXPECT_EQ(x[0], 9.6875f);
}

TEST(Adred, OrderZeroMovesByMeanToAddMinusCentringValue) {
  std::vector<float> x = {1, 2, 3, 6}, w(4);
  tavik::adred(x, w, {}, 0, 4, 10.0f, 0, 3, 4);
  EXPECT_EQ(x, (std::vector<float>{8, 9, 10, 13}));
}

TEST(Bckcst, BackcastsRunTheModelBackwards) {
  std::vector<float> x = {1, 2, 4, 8, 0, 0};
  const std::vector<float> phi = {0.5f, 0.25f};
  tavik::bckcst(x, 4, 2, phi, 2, 6);
  // x(2) = 0.5*1 + 0.25*2 = 1; x(1) = 0.5*1 + 0.25*1 = 0.75.
  EXPECT_EQ(x, (std::vector<float>{0.75f, 1, 1, 2, 4, 8}));
  std::vector<float> y = {1, 2, 3};
  tavik::bckcst(y, 3, 0, phi, 0, 0);  // order 0: no move and no capacity check
  EXPECT_EQ(y, (std::vector<float>{1, 2, 3}));
}

// Fault mended: a series shorter than its order read backcast terms from beyond the array;
// those terms now count as 0, the centred series' mean.
TEST(Bckcst, SeriesShorterThanTheOrderStaysInsideTheArray) {
  std::vector<float> x = {1, 0, 0};
  const std::vector<float> phi = {0.5f, 0.25f};
  tavik::bckcst(x, 1, 2, phi, 2, 3);
  EXPECT_EQ(x, (std::vector<float>{0.5f, 0.5f, 1}));
}

// Reddening inverts the prewhitening filter: with the same model, the difference d between
// the centred series and its prewhitened-then-reddened form obeys
// d(t) - phi(1) d(t-1) - ... - phi(p) d(t-p) = mean of the residuals, for every year after the
// backcasts; so d settles to a constant.
TEST(Adred, ReddeningInvertsPrewhitening) {
  for (const auto& c : ar_expected::kCases) {
    if (c.order == 0) continue;
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.x.size()), p = c.order;
    std::vector<float> phi(c.coeffs.begin(), c.coeffs.end());
    std::vector<float> white = c.x, w(n + p);
    tavik::albino(white, w, n, p, phi, n + p);
    double mean_x = 0, mean_e = 0;
    for (int t = 0; t < n; ++t) mean_x += c.x[t], mean_e += white[t];
    mean_x /= n;
    mean_e = mean_e / n - mean_x;
    std::vector<float> red = white;
    tavik::adred(red, w, phi, p, n, 0.0f, 0, n - 1, n + p);
    std::vector<double> d(n);
    double scale = 0;
    for (int t = 0; t < n; ++t) {
      d[t] = (c.x[t] - mean_x) - red[t];
      scale = std::max(scale, std::fabs(c.x[t] - mean_x));
    }
    for (int t = p; t < n; ++t) {
      double r = d[t];
      for (int i = 1; i <= p; ++i) r -= phi[i - 1] * d[t - i];
      EXPECT_NEAR(r, mean_e, 2e-5 * scale) << t;
    }
  }
}

// ---- armodl ----

TEST(Armodl, ListsStoresAndPrewhitensTheWorkedExamples) {
  tavik_test::ListingCapture capture;
  ArRun run({kOrderOne, kWhite}, 40);
  run.run(1901, 1901, 20, 40);
  const auto lines = lines_of(capture.listing());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "         Series   Order   RSQ     AIC    Autoregressive Coeffs: Order AR(1)-AR(ip)");
  EXPECT_EQ(lines[1], "            1       1   0.567    19.48   0.753");
  EXPECT_EQ(lines[2], "            2       0   0.000    40.71");
  EXPECT_EQ(run.order(0), 1);
  EXPECT_EQ(run.order(1), 0);
  EXPECT_EQ(run.table(11, 0), 92.0f / 20.0f);
  EXPECT_EQ(run.table(11, 1), 97.0f / 20.0f);
  EXPECT_NEAR(run.table(0, 0), 0.753f, 5e-4);
  // Order 0 and an AR period of the whole series: the column is only centred.
  for (int i = 0; i < 20; ++i) EXPECT_NEAR(run.x(i, 1), kWhite[i] - 97.0f / 20.0f, 1e-5);
  // Order 1: the residuals of the fitted model against the backcast.
  std::vector<float> c(20);
  for (int i = 0; i < 20; ++i) c[i] = kOrderOne[i] - 92.0f / 20.0f;
  const float phi = run.table(0, 0);
  float back = phi * c[0];
  EXPECT_NEAR(run.x(0, 0), c[0] - phi * back, 1e-5);
  for (int i = 1; i < 20; ++i) EXPECT_NEAR(run.x(i, 0), c[i] - phi * c[i - 1], 1e-5);
  EXPECT_EQ(capture.console(), "");
}

// The models of the generated series, fitted inside a matrix over an AR period of the whole
// series, against the independent computation; the prewhitened columns too.
TEST(Armodl, MatchesIndependentModelsAndResiduals) {
  tavik_test::ListingCapture capture;
  for (const auto& c : ar_expected::kCases) {
    SCOPED_TRACE(c.name);
    ArRun run({c.x}, 2500);
    run.run(1500, 1500, run.n_years, 2500);
    ASSERT_EQ(run.order(0), c.order);
    const float ar_mean = run.table(11, 0);
    double scale = 0;
    for (float v : c.white) scale = std::max(scale, static_cast<double>(std::fabs(v - ar_mean)));
    for (int t = 0; t < run.n_years; ++t)
      EXPECT_NEAR(run.x(t, 0) + ar_mean, c.white[t], 5e-4 * scale) << t;
  }
}

// A sub-period as AR period: models from those rows only; the prewhitened column carries
// (whole-series mean - AR-period mean).
TEST(Armodl, SubPeriodFitsOnlyItsRows) {
  tavik_test::ListingCapture capture;
  std::vector<float> col(30, 100.0f);  // ten years of 100, then the worked example
  std::copy(kOrderOne.begin(), kOrderOne.end(), col.begin() + 10);
  ArRun run({col}, 200);
  run.run(1890, 1900, 20, 200);
  EXPECT_EQ(run.order(0), 1);
  EXPECT_EQ(run.table(11, 0), 92.0f / 20.0f);
  EXPECT_NEAR(run.table(0, 0), 0.753f, 5e-4);
  // Prewhitening covers all 30 rows: the column centred on the AR-period mean is filtered about
  // its own whole-series mean m (here 95.4 / 3), which is then added back.
  std::vector<float> c(30);
  for (int i = 0; i < 30; ++i) c[i] = col[i] - 92.0f / 20.0f;
  const double m = (10 * 95.4) / 30.0, phi = run.table(0, 0);
  EXPECT_NEAR(run.x(0, 0), (c[0] - m) * (1 - phi * phi) + m, 1e-3);
  for (int i = 1; i < 30; ++i)
    EXPECT_NEAR(run.x(i, 0), (c[i] - m) - phi * (c[i - 1] - m) + m, 1e-3) << i;
}

TEST(Armodl, OrderSevenContinuesOnTheNextLineFromColumn45) {
  tavik_test::ListingCapture capture;
  // Three sinusoids and a little noise: the criterion keeps falling up to the maximum 7.
  std::mt19937 gen(3);
  std::normal_distribution<float> noise(0.0f, 0.05f);
  std::vector<float> x(400);
  for (int t = 0; t < 400; ++t)
    x[t] = std::sin(0.3f * t) + 0.5f * std::sin(1.1f * t) + 0.3f * std::sin(2.0f * t) + noise(gen);
  ArRun run({x}, 500);
  run.run(1601, 1601, 400, 500, 7);
  ASSERT_EQ(run.order(0), 7);
  const auto lines = lines_of(capture.listing());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].size(), 39u + 6 * 7);  // six coefficients end in column 81
  ASSERT_EQ(lines[2].size(), 44u + 7);      // the seventh alone, columns 45-51
  EXPECT_EQ(lines[2].substr(0, 44), std::string(44, ' '));
  EXPECT_NEAR(std::stof(lines[2].substr(44)), run.table(6, 0), 5e-4);
  EXPECT_NEAR(std::stof(lines[1].substr(39, 7)), run.table(0, 0), 5e-4);
}

// The order read back from row 11 prewhitens each column: with the maximum order 1 every
// series reaches the maximum, and each keeps its own order.
TEST(Armodl, EachColumnKeepsItsOwnOrderAtTheMaximum) {
  tavik_test::ListingCapture capture;
  ArRun run({kOrderOne, kWhite, kOrderOne}, 40);
  run.run(1901, 1901, 20, 40, 1);
  EXPECT_EQ(run.order(0), 1);
  EXPECT_EQ(run.order(1), 0);
  EXPECT_EQ(run.order(2), 1);
  for (int i = 0; i < 20; ++i) EXPECT_NEAR(run.x(i, 1), kWhite[i] - 97.0f / 20.0f, 1e-5);
}

// A set of n years with order p needs n + p within the matrix's year capacity; the check
// comes in the prewhitening pass, after every model is listed.
TEST(Armodl, NoRoomForBackcastsAfterAllModelsListed) {
  tavik_test::ListingCapture capture("\n");
  ArRun run({kWhite, kOrderOne}, 20);
  const std::string console = expect_stop(capture, [&] { run.run(1901, 1901, 20, 20); });
  EXPECT_EQ(console, "\n *** no room in array for backcasts ***\n \n");
  EXPECT_EQ(lines_of(capture.listing()).size(), 3u);
  EXPECT_EQ(run.order(1), 1);
}

TEST(Bckcst, NoRoomAt195YearsOfOrderSixInTwoHundred) {
  tavik_test::ListingCapture capture("\n");
  std::vector<float> x(201, 1.0f);
  const std::vector<float> phi(6, 0.1f);
  const std::string console = expect_stop(capture, [&] { tavik::bckcst(x, 195, 6, phi, 6, 200); });
  EXPECT_EQ(console, "\n *** no room in array for backcasts ***\n \n");
  EXPECT_EQ(x[0], 1.0f);  // nothing moved
  tavik_test::ListingCapture fits;
  tavik::bckcst(x, 194, 6, phi, 6, 200);  // 200 values fit
}

// Faults mended: an AR period outside the series (a replayed log of another data set) and
// reddening rows outside the series read outside the column; both end the run instead.
TEST(Armodl, ArPeriodOutsideTheSeriesEndsTheRun) {
  struct Case {
    int ar_first, ar_n;
  };
  for (const Case c : {Case{1899, 10}, Case{1915, 10}, Case{1901, 0}}) {
    tavik_test::ListingCapture capture;
    ArRun run({kOrderOne}, 20);
    const std::string console =
        expect_stop(capture, [&] { run.run(1901, c.ar_first, c.ar_n, 20); });
    EXPECT_NE(console.find("*** AR period "), std::string::npos) << console;
    EXPECT_EQ(run.x(0, 0), 2.0f);  // untouched
  }
}

TEST(Adred, RowsOutsideTheSeriesEndTheRun) {
  for (const std::pair<int, int>& rows : {std::pair{-1, 2}, std::pair{0, 4}, std::pair{3, 2}}) {
    const int first = rows.first;  // not a structured binding: clang 14 cannot capture those
    const int last = rows.second;
    tavik_test::ListingCapture capture;
    std::vector<float> x = {0, 1, 0, 0}, w(5);
    const std::string console = expect_stop(
        capture, [&] { tavik::adred(x, w, std::vector<float>{0.5f}, 1, 4, 0.0f, first, last, 5); });
    EXPECT_EQ(console.rfind("\n *** AR rows ", 0), 0u) << console;
  }
}

TEST(Armodl, ConstantColumnStaysFinite) {
  tavik_test::ListingCapture capture;
  ArRun run({std::vector<float>(25, 3.5f)}, 40);
  run.run(1901, 1901, 25, 40);
  EXPECT_EQ(run.order(0), 0);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(run.x(i, 0), 0.0f);
}

// Fault: a constant column (a site at 1.00 throughout, prewhitened) listed an AIC of
// -Infinity, n ln(0); so did values near 1e-30, whose squares underflow, and a series of
// period two, which order 2 fits exactly. Such columns get their order (0, 0 and 2), and the
// AIC is listed blank.
TEST(Armodl, ColumnWithoutPredictionErrorListsABlankAic) {
  tavik_test::ListingCapture capture;
  std::vector<float> tiny(25), alternating(25);
  for (int i = 0; i < 25; ++i) {
    tiny[i] = 1e-30f * static_cast<float>(1 + i % 7);
    alternating[i] = i % 2 ? 1.0f : -1.0f;
  }
  ArRun run({std::vector<float>(25, 1.0f), tiny, alternating}, 40);
  run.run(1901, 1901, 25, 40);
  const auto lines = lines_of(capture.listing());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "            1       0   0.000         ");
  EXPECT_EQ(lines[2], "            2       0   0.000         ");
  EXPECT_EQ(lines[3], "            3       2   1.000            0.000  1.000");
  EXPECT_EQ(run.order(0), 0);
  EXPECT_EQ(run.order(1), 0);
  EXPECT_EQ(run.order(2), 2);
}

TEST(Armodl, ResultsIndependentOfThreadCount) {
  std::mt19937 gen(11);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  std::vector<std::vector<float>> cols(40, std::vector<float>(300));
  for (auto& c : cols) {
    float prev = 0;
    for (float& v : c) v = prev = 0.6f * prev + noise(gen);
  }
  std::vector<float> reference_x, reference_table;
  for (int threads : tavik_test::kThreadCounts) {
    tavik_test::ThreadCount tc(threads);
    tavik_test::ListingCapture capture;
    ArRun run(cols, 2500);
    run.run(1700, 1750, 200, 2500);
    std::vector<float> x(run.x.data(), run.x.data() + 2500 * 40);
    std::vector<float> t(run.table.data(), run.table.data() + kArTableRows * 40);
    if (reference_x.empty()) {
      reference_x = x;
      reference_table = t;
    } else {
      EXPECT_EQ(x, reference_x) << threads;
      EXPECT_EQ(t, reference_table) << threads;
    }
  }
}

}  // namespace
