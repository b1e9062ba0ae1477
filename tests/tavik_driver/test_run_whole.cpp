// Whole-program runs of tavik from the banner to the result files: point by point and by
// orthogonal spatial regression, with and without prewhitened predictands, and their replays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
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
using namespace run_series_data;

// Predictors: 3 series 1901-1960; predictands: 2 series 1921-1970; common period 1921-1960.
const std::string kStart = "\nn\ny\nn\nWhole run\n";
const std::string kPredictorFile = "pred.txt\n4\n\n3\nY\n1901\n1960\n(10f6.2)\n\n";
const std::string kPredictors = kPredictorFile + "n\nn\n";
const std::string kPredictandFile = "dep.txt\n4\n\n2\nY\n1921\n1970\n(10f6.2)\n\n";
// Screen: level 0.05, two tails, all eigenvectors, criterion 1, t cutoff 0, short output, and
// the pauses after its two models.
const std::string kScreen = "0.05\n2\n4\n1\n0\nS\n\n\n";

class TavikWholeRun : public ::testing::Test {
 protected:
  void SetUp() override { put_data(box_); }
  static void put_data(Sandbox& box) {
    box.write_file("pred.txt", data_file("Predictor", 3, 1901, 60, predictor));
    box.write_file("dep.txt", data_file("Predictand", 2, 1921, 50, predictand));
  }
  RunResult run(const std::string& script) {
    RunResult r = box_.run(script);
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  // Replays the log of the last run in a fresh folder: the same result files.
  void expect_replay_gives_the_same_files(const std::vector<std::string>& files,
                                          const std::string& stop_text) {
    Sandbox other(harness::bin_path("tavik"), CopyProgram::No);
    put_data(other);
    other.write_file("old.txt", box_.read_file("tavikOSX_log.txt"));
    RunResult r = other.run("\ny\nold.txt\n");
    EXPECT_FALSE(r.timed_out);
    ASSERT_EQ(r.exit_code, 0) << r.transcript;
    EXPECT_EQ(lines_of(r.transcript).back(), stop_text);
    for (const auto& f : files) EXPECT_EQ(other.read_file(f), box_.read_file(f)) << f;
    // The log had the verification-length line, so the old log is unchanged.
    EXPECT_EQ(other.read_file("old.txt"), box_.read_file("tavikOSX_log.txt"));
    auto a = lines_of(other.read_file("tavikOSX_out.txt"));
    auto b = lines_of(box_.read_file("tavikOSX_out.txt"));
    ASSERT_EQ(a.size(), b.size());
    a[1] = b[1];  // the old log file line
    EXPECT_EQ(a, b);
  }
  Sandbox box_{harness::bin_path("tavik"), CopyProgram::No};
};

// Columns of a reconstruction column table's data lines: year (i5), then f9.3 per model.
std::vector<double> row_values(const std::string& line) {
  std::vector<double> v;
  for (std::size_t p = 5; p + 9 <= line.size(); p += 9) v.push_back(std::atof(line.substr(p, 9).c_str()));
  return v;
}

TEST_F(TavikWholeRun, PointByPointNonPrewhitenedAndItsReplay) {
  // Calibration 1931-1960: the verification period is 1921-1930.
  RunResult r = run(kStart + kPredictors + kPredictandFile + "n\nn\n1931\n1960\n1\n" + kScreen +
                    "S\n");
  ASSERT_EQ(r.exit_code, 0) << r.transcript;
  const auto console = lines_of(r.transcript);
  EXPECT_EQ(console.back(), "Finished with non-prewhitened tavikOSX reconstructions");
  EXPECT_NE(r.transcript.find("\n The verification period is: 1921 - 1930\n"), std::string::npos);
  EXPECT_NE(r.transcript.find("\n Verification will be performed on   2 calibrated models\n"),
            std::string::npos);
  EXPECT_FALSE(box_.exists("tavikOSX_calver_wht_all.txt"));
  EXPECT_FALSE(box_.exists("tavikOSX_wht_recons_col.txt"));
  EXPECT_FALSE(box_.exists("tavikOSX_npw_dep_eigrecs.txt"));

  // The log ends with the method, screen's and the verification-length lines.
  const auto log = lines_of(box_.read_file("tavikOSX_log.txt"));
  ASSERT_GE(log.size(), 8u);
  EXPECT_EQ(log[log.size() - 8], " Point-by-Point Regression:          1");
  EXPECT_EQ(log.back(), " verification output length:         S");

  // Summary: one line per model with the predictand's coordinates (none read: 0).
  const auto sum = lines_of(box_.read_file("tavikOSX_calver_npw_all.txt"));
  ASSERT_EQ(sum.size(), 3u);
  EXPECT_EQ(sum[0],
            "  Num    Lon    Lat     Crsq   MedRE   MedCE    Vrsq     RE      CE    MedRE   MedCE");
  EXPECT_EQ(sum[1].substr(0, 20), "    1    0.00   0.00");
  EXPECT_EQ(sum[2].substr(0, 20), "    2    0.00   0.00");
  EXPECT_GT(std::atof(sum[1].substr(20, 8).c_str()), 0.5);  // a close fit: Crsq
  EXPECT_GT(std::atof(sum[1].substr(52, 8).c_str()), 0.5);  // and verification RE

  // Reconstructions: model block, title, header, one line per predictor year, rescaled so
  // that over the calibration years they have the actual mean and sd (divisor n - 1).
  const auto rec = lines_of(box_.read_file("tavikOSX_npw_recons_col.txt"));
  ASSERT_EQ(rec.size(), 2u + 2 + 60);
  EXPECT_EQ(rec[0], "    1     0.00    0.00");
  EXPECT_EQ(rec[1], "    2     0.00    0.00");
  EXPECT_EQ(rec[2], " The NON-PREWHITENED reconstructions (no AR prewhitening used):");
  EXPECT_EQ(rec[3], " year        1        2");
  EXPECT_EQ(rec[4].substr(0, 5), " 1901");
  EXPECT_EQ(rec[63].substr(0, 5), " 1960");
  for (int j = 1; j <= 2; ++j) {
    double sr = 0, sa = 0, ssr = 0, ssa = 0;
    std::vector<double> rv, av;
    for (int y = 1931; y <= 1960; ++y) {
      rv.push_back(row_values(rec[4 + y - 1901])[j - 1]);
      av.push_back(std::round(predictand(j, y) * 100) / 100);
    }
    for (int i = 0; i < 30; ++i) sr += rv[i] / 30, sa += av[i] / 30;
    for (int i = 0; i < 30; ++i)
      ssr += (rv[i] - sr) * (rv[i] - sr) / 29, ssa += (av[i] - sa) * (av[i] - sa) / 29;
    EXPECT_NEAR(sr, sa, 1e-3) << j;
    EXPECT_NEAR(std::sqrt(ssr), std::sqrt(ssa), 1e-3) << j;
  }
  expect_replay_gives_the_same_files(
      {"tavikOSX_calver_npw_all.txt", "tavikOSX_npw_recons_col.txt"},
      "Finished with non-prewhitened tavikOSX reconstructions");
}

TEST_F(TavikWholeRun, PointByPointPrewhitenedWritesWhiteAndReddenedFiles) {
  // Both sets prewhitened, the predictands over 1921-1970: the AR period is cut at 1960 for
  // the reddening.
  RunResult r = run(kStart + kPredictorFile + "y\n1901\n1960\nn\n" + kPredictandFile +
                    "y\n1921\n1970\nn\n1931\n1960\n1\n" + kScreen + "L\n\n\n");
  ASSERT_EQ(r.exit_code, 0) << r.transcript;
  EXPECT_EQ(lines_of(r.transcript).back(), "Finished with reddened tavikOSX reconstructions");
  EXPECT_NE(r.transcript.find("\n Final prewhitening of reconstructions prior to adding "
                              "persistence:  See output for details\n"),
            std::string::npos);
  EXPECT_NE(r.transcript.find("\n *** Reconstructions With Autoregression Added In ***\n"),
            std::string::npos);
  const std::string listing = box_.read_file("tavikOSX_out.txt");
  EXPECT_NE(listing.find("*** Reconstructions before autoregression added in ***"),
            std::string::npos);
  // Long output: two verifications of each model (white, reddened).
  EXPECT_EQ(count(listing, "Verification tests for predictand "), 4u);
  for (const char* f : {"tavikOSX_calver_wht_all.txt", "tavikOSX_wht_recons_col.txt",
                        "tavikOSX_calver_red_all.txt", "tavikOSX_red_recons_col.txt"})
    EXPECT_TRUE(box_.exists(f)) << f;
  EXPECT_FALSE(box_.exists("tavikOSX_calver_npw_all.txt"));
  const auto wht = lines_of(box_.read_file("tavikOSX_wht_recons_col.txt"));
  ASSERT_EQ(wht.size(), 64u);
  EXPECT_EQ(wht[2], " The WHITE reconstructions based on AR prewhitening:");
  const auto red = lines_of(box_.read_file("tavikOSX_red_recons_col.txt"));
  ASSERT_EQ(red.size(), 62u);  // no model block
  EXPECT_EQ(red[0], " The REDDENED reconstructions with AR persistence added back in:");
  EXPECT_EQ(red[1], " year        1        2");
  expect_replay_gives_the_same_files(
      {"tavikOSX_calver_wht_all.txt", "tavikOSX_wht_recons_col.txt", "tavikOSX_calver_red_all.txt",
       "tavikOSX_red_recons_col.txt"},
      "Finished with reddened tavikOSX reconstructions");
}

TEST_F(TavikWholeRun, OrthogonalSpatialRegressionAndItsReplay) {
  RunResult r = run(kStart + kPredictors + kPredictandFile + "n\nn\n1931\n1960\n2\n4\n" + kScreen +
                    "S\n");
  ASSERT_EQ(r.exit_code, 0) << r.transcript;
  EXPECT_EQ(lines_of(r.transcript).back(), "Finished with non-prewhitened tavikOSX reconstructions");
  EXPECT_NE(r.transcript.find("\n Predictand eigenvectors have been retained:   2\n"),
            std::string::npos);
  const std::string listing = box_.read_file("tavikOSX_out.txt");
  EXPECT_NE(listing.find("Orthogonal Spatial Regression option chosen"), std::string::npos);
  EXPECT_NE(listing.find("Eigenvector selection criterion: All M Eigenvectors"), std::string::npos);
  EXPECT_EQ(count(listing, "*** Predictand Eigenvector Scores ***"), 1u);
  EXPECT_EQ(count(listing, "*** Backtransformed Predictand Reconstructions ***"), 1u);
  // Save flag y: loadings and scores of the predictands.
  EXPECT_EQ(lines_of(box_.read_file("tavikOSX_dep_eigenloadings.txt"))[0],
            " retained eigenvector loadings of predictands");
  const auto scores = lines_of(box_.read_file("tavikOSX_dep_pcscores.txt"));
  ASSERT_EQ(scores.size(), 2u + 50);
  EXPECT_EQ(scores[1], " year       1       2");
  const auto eig = lines_of(box_.read_file("tavikOSX_npw_dep_eigrecs.txt"));
  ASSERT_EQ(eig.size(), 62u);
  EXPECT_EQ(eig[0],
            " The NON-PREWHITENED eigenvector reconstructions (no AR prewhitening used):");
  const auto rec = lines_of(box_.read_file("tavikOSX_npw_recons_col.txt"));
  ASSERT_EQ(rec.size(), 64u);
  EXPECT_EQ(rec[3], " year        1        2");
  const auto log = lines_of(box_.read_file("tavikOSX_log.txt"));
  EXPECT_NE(std::find(log.begin(), log.end(), " Orthogonal Spatial Regression:      2"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), " Eigenvalue cutoff option:           4"), log.end());
  expect_replay_gives_the_same_files(
      {"tavikOSX_dep_eigenloadings.txt", "tavikOSX_dep_pcscores.txt",
       "tavikOSX_npw_dep_eigrecs.txt", "tavikOSX_calver_npw_all.txt",
       "tavikOSX_npw_recons_col.txt"},
      "Finished with non-prewhitened tavikOSX reconstructions");
}

// A log written before the verification-length line existed (or cut there): the replay takes
// "s" and the old log gains the line, once.
TEST_F(TavikWholeRun, ReplayOfALogWithoutTheVerificationLengthLine) {
  RunResult r = run(kStart + kPredictors + kPredictandFile + "n\nn\n1931\n1960\n1\n" + kScreen +
                    "\n");
  ASSERT_EQ(r.exit_code, 0) << r.transcript;
  std::string log = box_.read_file("tavikOSX_log.txt");
  const std::string line = " verification output length:         s\n";
  ASSERT_TRUE(log.ends_with(line));
  log.resize(log.size() - line.size());
  Sandbox other(harness::bin_path("tavik"), CopyProgram::No);
  put_data(other);
  other.write_file("old.txt", log);
  RunResult again = other.run("\ny\nold.txt\n");
  ASSERT_EQ(again.exit_code, 0) << again.transcript;
  EXPECT_EQ(other.read_file("old.txt"), log + " Verification output length:         s\n");
  EXPECT_EQ(other.read_file("tavikOSX_npw_recons_col.txt"),
            box_.read_file("tavikOSX_npw_recons_col.txt"));
}

}  // namespace

namespace {

// Lag masks of all "0" leave the predictors without variables: the run ends with the stop
// text of a run without models instead of an internal error in screen.
TEST_F(TavikWholeRun, NoPredictorsLeftByTheLagMasksEndsWithNoModels) {
  RunResult r = run(kStart + kPredictorFile + "n\ny\nY\n00000000000\n" + kPredictandFile +
                    "n\nn\n1931\n1960\n1\n");
  EXPECT_EQ(r.exit_code, 3) << r.transcript;
  EXPECT_EQ(lines_of(r.transcript).back(), "No regression models passed");
}

}  // namespace
