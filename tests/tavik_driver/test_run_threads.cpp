// Whole runs on a network where hundreds of predictors pass for each predictand: one thread
// and eight give the same console transcript, listing, answer log and files, byte for byte,
// and so do eight threads bound to processors (OMP_PROC_BIND, OMP_PLACES).
// The point-by-point run has the save files, long verification output, prewhitened
// predictands (so the reddened verification too) and a predictand with exactly two passing
// predictors in the middle (eigenvalue-1 becomes "all components" there for the rest of the
// call); the orthogonal run has a constant predictand, whose verification shows moment's
// pause lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "listing_text.h"
#include "model_fixture.h"
#include "run_series_data.h"

namespace {

using listing_text::count;

constexpr int kPredictors = 400, kPredictorFirst = 1851, kPredictorYears = 150;
constexpr int kPredictands = 24, kPredictandFirst = 1901, kPredictandYears = 100;
constexpr int kModes = 3;
// Predictors kPredictors-1 and kPredictors follow no mode; predictand kTwoPass is made of
// them (its only passing predictors); predictand kConstant may be constant.
constexpr int kTwoPass = 9, kConstant = 14;

// Normal deviates: the sum of twelve uniform deviates of the fixture's stream.
class Normal {
 public:
  double next() {
    double v = 0.0;
    for (int k = 0; k < 12; ++k) v += uniform_.next();
    return v;
  }

 private:
  model_test::Noise uniform_{2024u};
};

struct Network {
  std::string predictors, predictands;
  explicit Network(bool with_constant) {
    Normal n;
    std::vector<std::vector<double>> mode(kModes, std::vector<double>(kPredictorYears));
    for (auto& m : mode) {
      double s = 0.0;
      for (double& v : m) v = s = 0.4 * s + n.next();
    }
    std::vector<std::vector<double>> x(kPredictors, std::vector<double>(kPredictorYears));
    for (int j = 0; j < kPredictors; ++j) {
      const bool own = j >= kPredictors - 2;
      double a[kModes];
      for (double& w : a) w = own ? 0.0 : 0.9 * n.next();
      for (int t = 0; t < kPredictorYears; ++t) {
        double v = n.next();
        for (int k = 0; k < kModes; ++k) v += a[k] * mode[k][t];
        x[j][t] = v;
      }
    }
    const int offset = kPredictandFirst - kPredictorFirst;
    std::vector<std::vector<double>> y(kPredictands, std::vector<double>(kPredictandYears));
    for (int i = 0; i < kPredictands; ++i) {
      double b[kModes];
      for (double& w : b) w = 1.2 * n.next();
      for (int t = 0; t < kPredictandYears; ++t) {
        double v = 0.6 * n.next();
        if (i + 1 == kTwoPass)
          v = 0.3 * v + x[kPredictors - 2][offset + t] - x[kPredictors - 1][offset + t];
        else
          for (int k = 0; k < kModes; ++k) v += b[k] * mode[k][offset + t];
        y[i][t] = with_constant && i + 1 == kConstant ? 5.0 : v;
      }
    }
    predictors = run_series_data::data_file("Predictor", x);
    predictands = run_series_data::data_file("Predictand", y);
  }
};

// The answers up to the calibration period (1921-2000, verification 1901-1920).
std::string start(bool prewhiten_predictands) {
  return "\nn\ny\nn\nThread identity\n"
         "pred.txt\n4\n\n400\nY\n1851\n2000\n(10f6.2)\n\nn\nn\n"
         "dep.txt\n4\n\n24\nY\n1901\n2000\n(10f6.2)\n\n" +
         std::string(prewhiten_predictands ? "y\n1901\n2000\nn\n" : "n\nn\n") + "1921\n2000\n";
}

TEST(TavikThreads, WholeRunsGiveTheSameConsoleListingAndFilesOnOneEightAndBoundThreads) {
  struct Case {
    const char* what;
    bool orthogonal;
    std::string script;
  };
  // Screen: level 0.001, two tails, eigenvalue-1, maximum adjusted R squared, short output.
  const std::string screen = "0.001\n2\n1\n3\nS\n";
  const Case cases[] = {
      {"point by point", false, start(true) + "1\n" + screen + "L\n"},
      // Enough empty lines for the pause lines of the constant predictand's verification.
      {"orthogonal spatial regression", true,
       start(false) + "2\n1\n" + screen + "S\n" + std::string(40, '\n')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Network data(c.orthogonal);
    using Env = std::vector<std::pair<std::string, std::string>>;
    const Env runs[] = {{{"OMP_NUM_THREADS", "1"}},
                        {{"OMP_NUM_THREADS", "8"}},
                        {{"OMP_NUM_THREADS", "8"}, {"OMP_PROC_BIND", "true"}},
                        {{"OMP_NUM_THREADS", "8"}, {"OMP_PLACES", "cores"}}};
    constexpr std::size_t kRuns = std::size(runs);
    std::map<std::string, std::string> files[kRuns];
    std::string transcript[kRuns];
    for (std::size_t r = 0; r < kRuns; ++r) {
      harness::Sandbox box(harness::bin_path("tavik"), harness::CopyProgram::No);
      box.write_file("pred.txt", data.predictors);
      box.write_file("dep.txt", data.predictands);
      const harness::RunResult run = box.run(c.script, std::chrono::seconds(120), runs[r]);
      ASSERT_FALSE(run.timed_out);
      ASSERT_EQ(run.exit_code, 0) << run.transcript;
      transcript[r] = run.transcript;
      files[r] = box.files();
    }
    for (std::size_t r = 1; r < kRuns; ++r) {
      SCOPED_TRACE(runs[r].back().first + "=" + runs[r].back().second);
      EXPECT_EQ(transcript[r], transcript[0]);
      ASSERT_EQ(files[r].size(), files[0].size());
      for (const auto& [name, text] : files[0]) EXPECT_EQ(files[r][name], text) << name;
    }

    // What the runs had to go through.
    const std::string& listing = files[0]["tavikOSX_out.txt"];
    int screened = 0, hundreds = 0;
    for (std::size_t p = listing.find(" Predictors passed for predictand"); p != std::string::npos;
         p = listing.find(" Predictors passed for predictand", p + 1), ++screened)
      if (std::atoi(listing.substr(p - 4, 4).c_str()) >= 100) ++hundreds;
    EXPECT_GE(screened, 3);
    EXPECT_GE(2 * hundreds, screened);
    if (!c.orthogonal) {
      EXPECT_NE(listing.find("   2 Predictors passed for predictand     9"), std::string::npos);
      EXPECT_EQ(count(listing, "Verification tests for predictand "), 2u * kPredictands);
      EXPECT_TRUE(files[0].count("tavikOSX_ind_pcscores_dep_var_24.txt"));
      EXPECT_TRUE(files[0].count("tavikOSX_calver_red_all.txt"));
    } else {
      EXPECT_GE(count(transcript[0], "no skew or kurtosis when zero variance"), 2u);
    }
  }
}

}  // namespace
