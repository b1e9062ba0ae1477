// Whole-program runs of tavik from the banner to the calibration: both variable sets read as
// data stored by series, prewhitening, lags, intermediate files, the southern-hemisphere
// shift, the common period and the calibration period, interactively and by replay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"
#include "listing_text.h"

namespace {

using harness::CopyProgram;
using harness::RunResult;
using harness::Sandbox;
using namespace listing_text;

std::string fmt(const char* f, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

// Each block must stand in the listing as consecutive lines, the blocks in the given order.
void expect_blocks_in_order(const std::vector<std::string>& listing,
                            const std::vector<std::vector<std::string>>& blocks) {
  std::size_t from = 0;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const auto& block = blocks[b];
    bool found = false;
    for (std::size_t i = from; i + block.size() <= listing.size() && !found; ++i) {
      bool all = true;
      for (std::size_t k = 0; k < block.size() && all; ++k) all = listing[i + k] == block[k];
      if (all) {
        found = true;
        from = i + block.size();
      }
    }
    EXPECT_TRUE(found) << "listing block " << b << " (" << block.back()
                       << ") missing or out of order";
  }
}

// A series with two decimals, as written in the data files (the value read back is exact to
// the two decimals written).
std::vector<std::string> series_text(int seed, int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i)
    v.push_back(fmt("%6.2f", 1.0 + 0.4 * std::sin(1.7 * i + 3.1 * seed) +
                                 0.25 * std::cos(0.37 * i * (seed + 1) + 1.0)));
  return v;
}
std::string data_file(const std::string& title, int n_series, int first_seed, int n_years) {
  std::string out;
  for (int s = 0; s < n_series; ++s) {
    out += title + " " + std::to_string(s + 1) + "\n";
    const auto v = series_text(first_seed + s, n_years);
    for (int i = 0; i < n_years; ++i) out += v[i] + ((i % 10 == 9 || i + 1 == n_years) ? "\n" : "");
  }
  return out;
}
// A value of the data as a table prints it ("f8.3").
std::string f83(const std::string& written) { return fmt("%8.3f", std::stof(written)); }

// Predictors: 3 series 1901-1960; predictands: 2 series 1921-1970.
const std::string kPredictorAnswers = "pred.txt\n4\n\n3\nY\n1901\n1960\n(10f6.2)\n\n";
const std::string kPredictandAnswers = "dep.txt\n4\n\n2\nY\n1921\n1970\n(10f6.2)\n\n";

std::vector<std::string> reader_log(int n_series, const char* first, const char* last) {
  return {at(" Sequential data option:", 35, "   4"),
          at(" No series coordinates data:", 38, "0"),
          at(" Series coordinates format:", 35, "None"),
          at(" Number of series:", 35, "    " + std::to_string(n_series)),
          at(" Same years and format", 38, "Y"),
          at(" First year:", 35, first),
          at(" Last year:", 35, last),
          at(" Data format:", 35, field("(10f6.2)", 40)),
          at(" COMMON PERIOD OKAY:", 38, "Y")};
}
std::string file_logged(const std::string& name) { return at(" File name:", 35, field(name, 40)); }

std::vector<std::string> calibration_listed(int first, int last) {
  return {"", t10("For the calibration period:"), at(t15("First year:"), 45, std::to_string(first)),
          at(t15("Last year:"), 45, std::to_string(last)),
          at(t15("Total years:"), 45, fmt("%4.0f", last - first + 1))};
}
std::vector<std::string> common_listed(int first, int last) {
  return {"", "",
          t10("Predictor-Predictand common period: " + std::to_string(first) + " - " +
              std::to_string(last) + "   " + fmt("%4.0f", last - first + 1) + " years")};
}

const std::string kCalFirstPrompt =
    " Enter the calibration period:\n" + at("    First year", 45, "==> ");
const std::string kArHeading = " Enter the time period used for estimating the autoregression:";

// The runs go on to the method question after the calibration: an interactive run stops
// there with "/", and a replay of a log that ends with the calibration years meets the end of
// the old log at the method read.
const std::string kStopAtMethod = "/\n";
void expect_replay_ends_at_the_method_question(const RunResult& r) {
  EXPECT_EQ(r.exit_code, 1) << r.transcript;
  const auto lines = lines_of(r.transcript);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("Fatal I/O error in READ on unit 10"), std::string::npos)
      << lines.back();
  EXPECT_NE(lines.back().find("End of file"), std::string::npos) << lines.back();
}

class TavikCalibration : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.write_file("pred.txt", data_file("Predictor", 3, 1, 60));
    box_.write_file("dep.txt", data_file("Predictand", 2, 5, 50));
  }
  RunResult run(const std::string& script) {
    RunResult r = box_.run(script);
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  // Replays `log` in a fresh folder holding the same data files.
  RunResult replay(Sandbox& other, const std::string& log) {
    other.write_file("pred.txt", box_.read_file("pred.txt"));
    other.write_file("dep.txt", box_.read_file("dep.txt"));
    other.write_file("old.txt", log);
    RunResult r = other.run("\ny\nold.txt\n");
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  Sandbox box_{harness::bin_path("tavik"), CopyProgram::No};
};

// Save y, prewhitened predictors, a mistyped predictand file, lagged predictands (t-1 and t,
// same mask), a calibration first year before the common period.
const std::string kFullScript = "\nn\ny\nn\nTest run\n" + kPredictorAnswers + "y\n1901\n1960\nn\n" +
                                "nope.txt\n" + kPredictandAnswers + "\ny\nY\n00001100000\n" +
                                "1900\n1950\n" + kStopAtMethod;

TEST_F(TavikCalibration, WholeRunToTheCalibrationAndItsReplay) {
  RunResult r = run(kFullScript);
  ASSERT_EQ(r.exit_code, 0) << r.transcript;

  // The answer log: the driver's lines and the readers' and lagit's, in dialogue order.
  std::vector<std::string> log = {
      at(" Save intermediate output:", 38, "y"), at(" Southern hemisphere tree rings:", 38, "n"),
      at(" Title:", 35, field("Test run", 50)), file_logged("pred.txt")};
  for (const auto& l : reader_log(3, "1901", "1960")) log.push_back(l);
  for (const auto& l :
       {at(" Prewhiten predictors:", 38, "y"), at(" First year for ar modeling:", 35, "1901"),
        at(" Last year for ar modeling:", 35, "1960"), at(" Lead or lag predictors", 38, "n"),
        file_logged("nope.txt"), file_logged("dep.txt")})
    log.push_back(l);
  for (const auto& l : reader_log(2, "1921", "1970")) log.push_back(l);
  for (const auto& l :
       {at(" Prewhiten predictands:", 38, "N"), at(" Lead or lag predictands", 38, "y"),
        at(" Same lag mask", 38, "Y"), at("", 11, "Lag Mask:"), at("", 11, "54321012345"),
        at("", 11, "-----0+++++"), std::string(" Var All  00001100000"),
        at(" Calibration first year:", 35, "1922"), at(" Calibration last year:", 35, "1950")})
    log.push_back(l);
  const std::string log_text = box_.read_file("tavikOSX_log.txt");
  EXPECT_EQ(lines_of(log_text), log);

  // The listing: the driver's lines among the readers' and armodl's.
  const auto listing = lines_of(box_.read_file("tavikOSX_out.txt"));
  expect_blocks_in_order(listing,
                         {{"", at(t10("The predictor data file:"), 45, field("pred.txt", 40))},
                          {"", t10("Autoregressive modeling of predictors:"), "",
                           t10("Time period used to estimate autoregression: 1901 - 1960"), ""},
                          {"", at(t10("The predictand data file:"), 45, field("dep.txt", 40))},
                          {"", t10("Total number of new variables created:     4"),
                           t10("First year: 1922     Last year: 1970     N years:  49")},
                          common_listed(1922, 1960),
                          calibration_listed(1922, 1950)});
  ASSERT_GE(listing.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(listing.end() - 5, listing.end()),
            calibration_listed(1922, 1950));
  EXPECT_EQ(count(box_.read_file("tavikOSX_out.txt"), "Autoregressive modeling of predictands"),
            0u);

  // Console lines of the driver.
  EXPECT_NE(
      r.transcript.find("\n Autoregressive modeling of predictors:  See output for details\n"),
      std::string::npos);
  EXPECT_NE(r.transcript.find("\n Total number of new variables created:     4\n"
                              " First year: 1922     Last year: 1970     N years:  49\n"),
            std::string::npos);
  EXPECT_NE(r.transcript.find("\n Predictors-Predictand common period: 1922 - 1960     39 years\n"),
            std::string::npos);
  EXPECT_EQ(count(r.transcript, at(" Enter your predictand file name", 45, "==> ")), 2u);
  EXPECT_EQ(count(r.transcript, kCalFirstPrompt), 1u);

  // Intermediate files: raw predictors and predictands (as read), prewhitened predictors,
  // lagged predictands.
  const auto p = std::vector<std::vector<std::string>>{series_text(1, 60), series_text(2, 60),
                                                       series_text(3, 60)};
  const auto q = std::vector<std::vector<std::string>>{series_text(5, 50), series_text(6, 50)};
  std::string raw_p = " year       1       2       3\n";
  for (int i = 0; i < 60; ++i)
    raw_p += fmt("%5.0f", 1901 + i) + f83(p[0][i]) + f83(p[1][i]) + f83(p[2][i]) + "\n";
  EXPECT_EQ(box_.read_file("tavikOSX_ind_series.txt"), raw_p);
  std::string raw_q = " year       1       2\n";
  for (int i = 0; i < 50; ++i) raw_q += fmt("%5.0f", 1921 + i) + f83(q[0][i]) + f83(q[1][i]) + "\n";
  EXPECT_EQ(box_.read_file("tavikOSX_dep_series.txt"), raw_q);
  std::string lag_q = " year       1       2       3       4\n";
  for (int i = 1; i < 50; ++i)  // 1922-1970: variable 1 at t-1 and t, then variable 2
    lag_q += fmt("%5.0f", 1921 + i) + f83(q[0][i - 1]) + f83(q[0][i]) + f83(q[1][i - 1]) +
             f83(q[1][i]) + "\n";
  EXPECT_EQ(box_.read_file("tavikOSX_dep_series_lag.txt"), lag_q);
  const auto wht = lines_of(box_.read_file("tavikOSX_ind_series_wht.txt"));
  ASSERT_EQ(wht.size(), 62u);
  EXPECT_EQ(wht[0], " Prewhitened predictor variables -- ar model period: 1901 - 1960");
  EXPECT_EQ(wht[1], " year       1       2       3");
  EXPECT_EQ(wht[2].substr(0, 5), " 1901");
  EXPECT_EQ(wht[61].substr(0, 5), " 1960");
  EXPECT_NE(wht[2].substr(5, 8), f83(p[0][0]));  // prewhitened, not the raw value
  EXPECT_FALSE(box_.exists("tavikOSX_dep_series_wht.txt"));
  EXPECT_FALSE(box_.exists("tavikOSX_ind_series_lag.txt"));

  // The replay asks nothing after the log name and gives the same listing and files.
  Sandbox other(harness::bin_path("tavik"), CopyProgram::No);
  RunResult again = replay(other, log_text);
  expect_replay_ends_at_the_method_question(again);
  EXPECT_EQ(count(again.transcript, "==> "), 2u) << again.transcript;
  EXPECT_FALSE(other.exists("tavikOSX_log.txt"));
  auto replayed = lines_of(other.read_file("tavikOSX_out.txt"));
  ASSERT_EQ(replayed.size(), listing.size());
  EXPECT_EQ(replayed[1], at(t10("Old log file opened:"), 45, field("old.txt", 40)));
  replayed[1] = listing[1];
  EXPECT_EQ(replayed, listing);
  for (const char* f : {"tavikOSX_ind_series.txt", "tavikOSX_ind_series_wht.txt",
                        "tavikOSX_dep_series.txt", "tavikOSX_dep_series_lag.txt"})
    EXPECT_EQ(other.read_file(f), box_.read_file(f)) << f;
  for (const char* echo :
       {"\n The predictor data:  pred.txt", "\n The predictand data:  nope.txt",
        "\n The predictand data:  dep.txt", "\n Lag masks for the predictands:\n",
        "\n Calibration period: 1922-1950     29 years\n"})
    EXPECT_NE(again.transcript.find(echo), std::string::npos) << echo;
}

// "B" and refused answers: only the final answers are logged. Save empty (n), southern set 1.
TEST_F(TavikCalibration, BackAndRefusedAnswersLeaveOnlyTheFinalLines) {
  const std::string script =
      "\nn\n\ny\n1\nBack and forth\n" + kPredictorAnswers +
      // AR first year outside the set, then 1901; "b" at the last year; 1950 then 1940 (not
      // after the first year); "B" at the first year: back to the question, answered "x".
      "y\n1800\n1901\nb\n1950\n1940\nB\nx\n" + "\n" + kPredictandAnswers + "\n\n" +
      // "B" fails the first-year conversion; "b" at the last year; 1960-1930 is reversed;
      // an empty first year and 9999 give the whole common period.
      "B\n\nb\n1960\n1930\n\n9999\n" + kStopAtMethod;
  RunResult r = run(script);
  ASSERT_EQ(r.exit_code, 0) << r.transcript;
  EXPECT_EQ(count(r.transcript, kArHeading), 4u);
  EXPECT_EQ(count(r.transcript, kCalFirstPrompt), 4u);
  EXPECT_EQ(count(r.transcript, "Autoregressive modeling"), 0u);
  // Predictors shifted to 1902-1961: common period 1921-1961.
  EXPECT_NE(r.transcript.find("\n Predictors-Predictand common period: 1921 - 1961     41 years\n"),
            std::string::npos);

  const auto log = lines_of(box_.read_file("tavikOSX_log.txt"));
  const std::vector<std::string> driver_lines = {
      at(" Prewhiten predictors:", 38, "x"),      at(" Lead or lag predictors", 38, "n"),
      at(" Prewhiten predictands:", 38, "N"),     at(" Lead or lag predictands", 38, "n"),
      at(" Calibration first year:", 35, "1921"), at(" Calibration last year:", 35, "1961")};
  std::vector<std::string> tail;
  for (const auto& l : log)
    if (l.starts_with(" Prewhiten") || l.starts_with(" Lead or lag") ||
        l.starts_with(" Calibration") || l.find("for ar modeling") != std::string::npos)
      tail.push_back(l);
  EXPECT_EQ(tail, driver_lines);
  EXPECT_EQ(log.size(), 4u + 1 + 9 + 2 + 1 + 9 + 2 + 2);

  const auto listing = lines_of(box_.read_file("tavikOSX_out.txt"));
  expect_blocks_in_order(listing, {common_listed(1921, 1961), calibration_listed(1921, 1961)});
  for (const char* f : {"tavikOSX_ind_series.txt", "tavikOSX_dep_series.txt"})
    EXPECT_FALSE(box_.exists(f)) << f;

  Sandbox other(harness::bin_path("tavik"), CopyProgram::No);
  RunResult again = replay(other, box_.read_file("tavikOSX_log.txt"));
  expect_replay_ends_at_the_method_question(again);
  auto replayed = lines_of(other.read_file("tavikOSX_out.txt"));
  ASSERT_EQ(replayed.size(), listing.size());
  replayed[1] = listing[1];
  EXPECT_EQ(replayed, listing);
}

TEST_F(TavikCalibration, SouthernPredictandsMoveThePredictorYearsBack) {
  RunResult r =
      run("\nn\n\ny\n2\nT\n" + kPredictorAnswers + "\n\n" + kPredictandAnswers + "\n\n\n9999\n" +
          kStopAtMethod);
  ASSERT_EQ(r.exit_code, 0) << r.transcript;
  // Predictors 1900-1959, predictands 1921-1970.
  expect_blocks_in_order(lines_of(box_.read_file("tavikOSX_out.txt")),
                         {common_listed(1921, 1959), calibration_listed(1921, 1959)});
}

TEST_F(TavikCalibration, SlashStopsAtEveryDriverQuestion) {
  const std::string start = "\nn\n\nn\nT\n" + kPredictorAnswers;
  const std::string predictands = "\n\n" + kPredictandAnswers;
  struct Case {
    std::string script;
    const char* question;
  } cases[] = {{start + "/\n", "prewhitening"},
               {start + "y\n/\n", "AR first year"},
               {start + "y\n1901\n/\n", "AR last year"},
               {start + "\n/\n", "lag"},
               {start + predictands + "\n\n/\n", "calibration first year"},
               {start + predictands + "\n\n1930\n/\n", "calibration last year"},
               {start + predictands + "\n\n\n9999\n/\n", "method"}};
  for (const Case& c : cases) {
    RunResult r = run(c.script);
    EXPECT_EQ(r.exit_code, 0) << c.question << "\n" << r.transcript;
    const std::string tail = lines_of(r.transcript).back();
    EXPECT_TRUE(tail.ends_with("==> /")) << c.question << ": " << tail;
  }
}

TEST_F(TavikCalibration, ReplayedCalibrationYearsAreClippedOrEndTheRun) {
  ASSERT_EQ(run(kFullScript).exit_code, 0);
  auto log = lines_of(box_.read_file("tavikOSX_log.txt"));
  ASSERT_GE(log.size(), 2u);
  struct Case {
    const char* first;
    const char* last;
    const char* console;  // the replay's last line
  } cases[] = {{"1800", "9999", " Calibration period: 1922-1960     39 years"},
               {"1940", "1940", " Calibration period: 1940-1940      1 years"},
               {"1955", "1930", "error reading calibratin period"}};
  // A clipped period is accepted and the replay goes on to the method question.
  for (const Case& c : cases) {
    log[log.size() - 2] = at(" Calibration first year:", 35, c.first);
    log[log.size() - 1] = at(" Calibration last year:", 35, c.last);
    std::string text;
    for (const auto& l : log) text += l + "\n";
    Sandbox other(harness::bin_path("tavik"), CopyProgram::No);
    RunResult r = replay(other, text);
    const auto lines = lines_of(r.transcript);
    if (std::string(c.console).starts_with("error")) {
      EXPECT_EQ(r.exit_code, 3) << r.transcript;
      EXPECT_EQ(lines.back(), c.console) << c.first;
    } else {
      expect_replay_ends_at_the_method_question(r);
      ASSERT_GE(lines.size(), 2u);
      EXPECT_NE(r.transcript.find("\n" + std::string(c.console) + "\n"), std::string::npos)
          << c.first;
    }
  }
}

}  // namespace
