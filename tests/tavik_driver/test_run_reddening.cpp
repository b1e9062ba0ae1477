// Whole-program runs of tavik with prewhitened predictands: the reddened reconstructions and
// the reddened actual values checked against an independent computation in 8-byte arithmetic
// from the run's own files (white reconstructions, lagged predictands, the AR models of the
// listing), with lagged and led predictands and with AR periods that begin before the years
// the run holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"
#include "listing_text.h"
#include "run_series_data.h"

namespace {

using harness::CopyProgram;
using harness::RunResult;
using harness::Sandbox;
using namespace listing_text;

using Series = std::vector<double>;

constexpr int kFirst = 1901;
constexpr int kYears = 60;
constexpr int kCalFirst = 1911;
constexpr int kCalLast = 1955;

// Deterministic noise in [-0.5, 0.5).
class Noise {
 public:
  double next() {
    s_ = s_ * 1664525u + 1013904223u;
    return static_cast<double>(s_ >> 8) / 16777216.0 - 0.5;
  }

 private:
  std::uint32_t s_ = 11;
};

double round2(double v) { return std::round(v * 100.0) / 100.0; }

// Predictors: three AR(1) series of persistence 0.75, 0.1 and 0.4; predictand j follows
// predictor j with a little noise of its own, so it keeps that persistence. Values as the
// data files hold them (two decimals).
struct Data {
  std::vector<Series> predictors, predictands;
  Data() {
    Noise n;
    const double phi[3] = {0.75, 0.1, 0.4};
    for (int s = 0; s < 3; ++s) {
      Series x;
      double prev = 0.0;
      for (int t = -20; t < kYears; ++t) {
        prev = phi[s] * prev + n.next();
        if (t >= 0) x.push_back(prev);
      }
      predictors.push_back(x);
    }
    for (int j = 0; j < 2; ++j) {
      Series y;
      for (int t = 0; t < kYears; ++t)
        y.push_back(round2(10.0 + 3.0 * predictors[j][t] + 0.3 * n.next()));
      predictands.push_back(y);
    }
    for (Series& x : predictors)
      for (double& v : x) v = round2(5.0 + 2.0 * v);
  }
};

// ---- the independent computation ----

// p backcasts of the AR model phi run backwards in time, in front of x.
Series with_backcasts(const Series& x, const Series& phi) {
  const std::size_t p = phi.size();
  Series w(p, 0.0);
  w.insert(w.end(), x.begin(), x.end());
  for (std::size_t k = p; k-- > 0;)
    for (std::size_t i = 1; i <= p && k + i < w.size(); ++i) w[k] += phi[i - 1] * w[k + i];
  return w;
}

// The residuals of the AR model phi (backcasts for the first years), on the series centred on
// its mean, the mean added back.
Series prewhitened(const Series& x, const Series& phi) {
  double m = 0.0;
  for (double v : x) m += v / static_cast<double>(x.size());
  Series c;
  for (double v : x) c.push_back(v - m);
  const Series w = with_backcasts(c, phi);
  const std::size_t p = phi.size();
  Series e;
  for (std::size_t t = 0; t < x.size(); ++t) {
    double fit = 0.0;
    for (std::size_t i = 1; i <= p; ++i) fit += phi[i - 1] * w[p + t - i];
    e.push_back(w[p + t] - fit + m);
  }
  return e;
}

// The inverse filter: the series centred on its mean over rows first..last, backcasts in
// front, each value taking in the reddened values before it; then `mean_to_add`.
Series reddened(const Series& x, const Series& phi, int first, int last, double mean_to_add) {
  double c = 0.0;
  for (int t = first; t <= last; ++t) c += x[t] / (last - first + 1);
  Series centred;
  for (double v : x) centred.push_back(v - c);
  Series w = with_backcasts(centred, phi);
  const std::size_t p = phi.size();
  for (std::size_t t = p; t < w.size(); ++t)
    for (std::size_t i = 1; i <= p; ++i) w[t] += phi[i - 1] * w[t - i];
  Series out;
  for (std::size_t t = p; t < w.size(); ++t) out.push_back(w[t] + mean_to_add);
  return out;
}

double mean_of(const Series& x, int first, int last) {
  double s = 0.0;
  for (int t = first; t <= last; ++t) s += x[t];
  return s / (last - first + 1);
}
double sd_of(const Series& x, int first, int last) {
  const double m = mean_of(x, first, last);
  double ss = 0.0;
  for (int t = first; t <= last; ++t) ss += (x[t] - m) * (x[t] - m);
  return std::sqrt(ss / (last - first));
}
// Every value standardised with the mean and sd of rows first..last.
Series standardised(const Series& x, int first, int last) {
  const double m = mean_of(x, first, last), sd = sd_of(x, first, last);
  Series z;
  for (double v : x) z.push_back((v - m) / sd);
  return z;
}
// Lag-1 autocorrelation.
double lag1(const Series& x) {
  const int n = static_cast<int>(x.size());
  const double m = mean_of(x, 0, n - 1);
  double num = 0.0, den = 0.0;
  for (int t = 0; t < n; ++t) den += (x[t] - m) * (x[t] - m);
  for (int t = 1; t < n; ++t) num += (x[t] - m) * (x[t - 1] - m);
  return num / den;
}

// ---- the run's files ----

// An AR model as armodl lists it: "(t10,i4,i8,f8.3,f9.2,1x,6f7.3/(44x,6f7.3))".
std::vector<Series> listed_models(const std::string& listing, const std::string& heading) {
  const std::vector<std::string> lines = lines_of(listing);
  std::size_t i = 0;
  while (i < lines.size() && lines[i].find(heading) == std::string::npos) ++i;
  while (i < lines.size() && lines[i].find("Series   Order   RSQ     AIC") == std::string::npos)
    ++i;
  std::vector<Series> models;
  for (++i; i < lines.size() && lines[i].size() >= 38; ++i) {
    const int order = std::atoi(lines[i].substr(13, 8).c_str());
    Series phi;
    for (int c = 0; c < order; ++c) {
      if (c > 0 && c % 6 == 0) ++i;  // the continuation line
      const std::size_t col = (c < 6 ? 39 : 44) + 7 * static_cast<std::size_t>(c % 6);
      phi.push_back(std::atof(lines[i].substr(col, 7).c_str()));
    }
    models.push_back(phi);
  }
  return models;
}

// The columns of a table's data lines (a year in `year_width` characters, then fields of
// `width`), from the first line that begins with a year.
std::vector<Series> table_columns(const std::string& text, int n_cols, std::size_t year_width,
                                  std::size_t width) {
  std::vector<Series> cols(n_cols);
  for (const std::string& l : lines_of(text)) {
    const std::string year = l.substr(0, year_width);
    if (year.find_first_not_of(" 0123456789") != std::string::npos ||
        std::atoi(year.c_str()) < 1000)
      continue;
    for (int k = 0; k < n_cols; ++k)
      cols[k].push_back(std::atof(l.substr(year_width + width * k, width).c_str()));
  }
  return cols;
}

// ---- the runs ----

// One run with prewhitened predictors and predictands; what its end must show.
struct Years {
  int first, last;
};
struct Case {
  const char* what;
  const char* southern;  // the southern-hemisphere answers
  bool lagged;           // predictands lagged t-1, t, t+1 (same mask)
  Years typed;           // the predictands' AR period as typed
  int predictor_first;   // after the southern-hemisphere shift
  int predictand_first;  // after the lags
  Years reddening;       // the AR period of the reddening
  bool cut_listed;       // the listing says the period was cut
};

// Test names show what a case is.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// clang-format off
const std::vector<Case> kCases{
    {"lagged; AR period inside the lagged years",
     "n\n",    true,  {1905, 1955}, 1901, 1902, {1905, 1955}, false},
    {"lagged; AR period over the whole set",
     "n\n",    true,  {1901, 1960}, 1901, 1902, {1902, 1959}, true},
    {"southern predictors; AR period over the whole set",
     "y\n1\n", false, {1901, 1960}, 1902, 1901, {1902, 1960}, true},
    {"southern predictands; AR period cut at the predictor last year",
     "y\n2\n", false, {1901, 1960}, 1900, 1901, {1901, 1959}, false},
};
// clang-format on

// The predictand each model was made from (0-based).
std::vector<int> sources(const Case& c) {
  return c.lagged ? std::vector<int>{0, 0, 0, 1, 1, 1} : std::vector<int>{0, 1};
}

// Both sets prewhitened (the predictors over 1901-1960); calibration 1911-1955, point by
// point; screen: level 1.0 (every predictor passes), two tails, all eigenvectors, t-statistic
// cutoff 0, short output; a pause after each model; short verification output.
std::string script(const Case& c) {
  return "\nn\ny\n" + std::string(c.southern) + "Reddening\n" +
         "pred.txt\n4\n\n3\nY\n1901\n1960\n(10f6.2)\n\ny\n1901\n1960\nn\n" +
         "dep.txt\n4\n\n2\nY\n1901\n1960\n(10f6.2)\n\ny\n" + std::to_string(c.typed.first) + "\n" +
         std::to_string(c.typed.last) + "\n" + (c.lagged ? "y\nY\n00001110000\n" : "n\n") +
         "1911\n1955\n1\n1.0\n2\n4\n1\n0\nS\n" + std::string(sources(c).size(), '\n') + "S\n";
}

class TavikReddening : public ::testing::TestWithParam<Case> {
 protected:
  static void put_data(const Sandbox& box) {
    const Data d;
    box.write_file("pred.txt", run_series_data::data_file("Predictor", d.predictors));
    box.write_file("dep.txt", run_series_data::data_file("Predictand", d.predictands));
  }
};

// Every lagged or led model is reddened with the AR model of the predictand it was made from,
// and so are the actual values it is verified and rescaled against; an AR period beginning
// before the years present is cut to them, and the listing says so.
TEST_P(TavikReddening, EachColumnIsReddenedWithItsSourcePredictandsModel) {
  const Case& c = GetParam();
  Sandbox box(harness::bin_path("tavik"), CopyProgram::No);
  put_data(box);
  const RunResult r = box.run(script(c));
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_code, 0) << r.transcript;
  ASSERT_EQ(lines_of(r.transcript).back(), "Finished with reddened tavikOSX reconstructions")
      << r.transcript;
  const std::string listing = box.read_file("tavikOSX_out.txt");
  const std::string cut_line = "Autoregression period cut to the years present: ";
  const Years ar = c.reddening;
  if (c.cut_listed) {
    char years[16];
    std::snprintf(years, sizeof years, "%4d - %4d", ar.first, ar.last);
    EXPECT_NE(listing.find("\n" + t10(cut_line + years) + "\n\n" +
                           t10("Series   Order   RSQ     AIC    Autoregressive Coeffs")),
              std::string::npos);
  } else {
    EXPECT_EQ(listing.find(cut_line), std::string::npos);
  }

  const std::vector<int> source = sources(c);
  const int n = static_cast<int>(source.size());
  const std::vector<Series> own = listed_models(listing, "Autoregressive modeling of predictands:");
  const std::vector<Series> recon_models =
      listed_models(listing, "Final prewhitening of reconstructions prior to adding persistence");
  ASSERT_EQ(own.size(), 2u);
  ASSERT_EQ(recon_models.size(), static_cast<std::size_t>(n));
  // The two predictands persist differently, so a column reddened with the wrong one shows.
  ASSERT_GE(own[0].size(), 1u);
  ASSERT_GT(std::fabs(own[0][0] - (own[1].empty() ? 0.0 : own[1][0])), 0.3);

  const std::vector<Series> white =
      table_columns(box.read_file("tavikOSX_wht_recons_col.txt"), n, 5, 9);
  const std::vector<Series> red =
      table_columns(box.read_file("tavikOSX_red_recons_col.txt"), n, 5, 9);
  const std::vector<Series> white_predictands =
      c.lagged ? table_columns(box.read_file("tavikOSX_dep_series_lag.txt"), n, 5, 8)
               : std::vector<Series>{};
  const Data d;
  const int cal_first = kCalFirst - c.predictor_first, cal_last = kCalLast - c.predictor_first;
  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE(c.what + std::string(", model ") + std::to_string(k + 1));
    ASSERT_EQ(white[k].size(), static_cast<std::size_t>(kYears));
    ASSERT_EQ(red[k].size(), static_cast<std::size_t>(kYears));
    const int src = source[k];
    // The reconstruction: its own persistence removed, its predictand's put back, then
    // moved and rescaled (so compared standardised over the calibration years).
    const Series want =
        standardised(reddened(prewhitened(white[k], recon_models[k]), own[src],
                              ar.first - c.predictor_first, ar.last - c.predictor_first, 0.0),
                     cal_first, cal_last);
    const Series got = standardised(red[k], cal_first, cal_last);
    for (int t = 0; t < kYears; ++t)
      ASSERT_NEAR(got[t], want[t], 0.02) << "year " << c.predictor_first + t;
    // Rescaled to the actual values over the calibration years: the predictands as read, or,
    // when lagged, the lagged white predictands reddened in the same way.
    Series actual;
    int actual_first = kFirst;
    if (c.lagged) {
      const double mean_to_add =
          mean_of(d.predictands[src], c.typed.first - kFirst, c.typed.last - kFirst);
      actual = reddened(white_predictands[k], own[src], ar.first - c.predictand_first,
                        ar.last - c.predictand_first, mean_to_add);
      actual_first = c.predictand_first;
    } else {
      actual = d.predictands[src];
    }
    const int a_first = kCalFirst - actual_first, a_last = kCalLast - actual_first;
    EXPECT_NEAR(mean_of(red[k], cal_first, cal_last), mean_of(actual, a_first, a_last), 0.01);
    EXPECT_NEAR(sd_of(red[k], cal_first, cal_last) / sd_of(actual, a_first, a_last), 1.0, 0.01);
    // The persistence is back: the lag-1 autocorrelation of the predictand it was made from.
    EXPECT_NEAR(lag1(red[k]), lag1(d.predictands[src]), 0.2);
  }

  // The replay of the run's log gives the same result files.
  Sandbox other(harness::bin_path("tavik"), CopyProgram::No);
  put_data(other);
  other.write_file("old.txt", box.read_file("tavikOSX_log.txt"));
  const RunResult again = other.run("\ny\nold.txt\n");
  ASSERT_EQ(again.exit_code, 0) << again.transcript;
  for (const char* f : {"tavikOSX_calver_wht_all.txt", "tavikOSX_wht_recons_col.txt",
                        "tavikOSX_calver_red_all.txt", "tavikOSX_red_recons_col.txt"})
    EXPECT_EQ(other.read_file(f), box.read_file(f)) << f;
}

INSTANTIATE_TEST_SUITE_P(Runs, TavikReddening, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           return std::to_string(i.index);
                         });

}  // namespace
