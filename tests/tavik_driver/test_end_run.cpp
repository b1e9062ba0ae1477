// Tests of the end of a run: rescaling, the non-prewhitened and the reddened result files, the
// AR period of the reddening and the stop texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "tavik/driver/end_run.h"
#include "tavik/driver/models.h"

namespace {

using namespace model_test;

TEST_F(ModelTest, RescalingToTheCalibrationMoments) {
  tavik::ModelResults m;
  m.n_models = 2;
  m.recon.resize(3, 2);
  m.results.resize(2);
  const float v[3] = {1.0f, 2.0f, 4.0f};
  for (int t = 0; t < 3; ++t) m.recon(t, 0) = m.recon(t, 1) = v[t];
  // Model 1: recon mean 2, sd 0.5; actual mean 10, sd 3. Model 2: recon sd 0 (moved only).
  m.results.recon_mean = {2.0f, 2.0f};
  m.results.recon_sd = {0.5f, 0.0f};
  m.results.actual_mean = {10.0f, 10.0f};
  m.results.actual_sd = {3.0f, 3.0f};
  tavik::rescale_reconstructions(m, 3);
  for (int t = 0; t < 3; ++t) {
    EXPECT_FLOAT_EQ(m.recon(t, 0), (v[t] - 2.0f) / 0.5f * 3.0f + 10.0f);
    EXPECT_FLOAT_EQ(m.recon(t, 1), v[t] - 2.0f + 10.0f);
  }
}

// Result files of models whose predictands skip predictand 2 (point by point), and of the
// back-transformed predictands of orthogonal spatial regression (numbers 1 to ny).
TEST_F(ModelTest, ResultFilesNameThePredictandOfEachModel) {
  tavik::CalibratedRun r;
  tavik::Matrix<float> coords(3, 2);
  for (int j = 0; j < 3; ++j) coords(j, 0) = -100.0f - j, coords(j, 1) = 30.5f + j;
  r.predictand_coords = coords.cview();
  r.first_year = 1990;
  r.n_years = 2;
  for (const char method : {'1', '2'}) {
    tavik::ModelResults m;
    m.method = method;
    m.n_models = 2;
    m.model_list = {1, 3};
    m.model_list_copy = {1, 3};
    m.recon.resize(2, 2);
    m.recon(0, 0) = 1.0f, m.recon(1, 0) = 3.0f, m.recon(0, 1) = -2.5f, m.recon(1, 1) = 0.5f;
    m.results.resize(2);
    m.results.recon_sd = {1.0f, 1.0f};
    m.results.actual_sd = {1.0f, 2.0f};
    m.results.actual_mean = {0.0f, 10.0f};
    m.results.summary(1, 2) = 0.25f;
    const Outcome o = run("", [&] { tavik::end_of_run(r, m); });
    const std::string p2 = method == '1' ? "3" : "2";
    const std::string lon2 = method == '1' ? "-102.00" : "-101.00";
    const std::string lat2 = method == '1' ? "32.50" : "31.50";
    EXPECT_EQ(o.files.at("tavikOSX_npw_recons_col.txt"),
              "    1  -100.00   30.50\n    " + p2 + "  " + lon2 + "   " + lat2 +
                  "\n The NON-PREWHITENED reconstructions (no AR prewhitening used):\n"
                  " year        1        " + p2 + "\n"
                  " 1990    1.000    5.000\n 1991    3.000   11.000\n")
        << method;
    EXPECT_EQ(o.files.at("tavikOSX_calver_npw_all.txt"),
              "  Num    Lon    Lat     Crsq   MedRE   MedCE    Vrsq     RE      CE    MedRE   "
              "MedCE\n"
              "    1    0.00   0.00   0.000   0.000   0.000   0.000   0.000   0.000   0.000   "
              "0.000\n"
              "    " + p2 + "    0.00   0.00   0.250   0.000   0.000   0.000   0.000   0.000   "
              "0.000   0.000\n")
        << method;
  }
}

// A point-by-point run over a small set, verified; returns the results for the end.
struct Regressed {
  SyntheticRun s;
  tavik::ModelResults m;
  tavik::CalibratedRun* run = nullptr;
  Regressed(int ny, int pd_first, int pd_years) : s(2, ny, 1900, 91, pd_first, pd_years) {}
};

TEST_F(ModelTest, NonPrewhitenedEndWritesRescaledReconstructions) {
  Regressed g(2, 1930, 61);  // predictands 1930-1990, calibration 1940-1990
  Outcome o = run("1\n" + kScreenAnswers + "\n\nS\n", [&] {
    g.run = &g.s.prepare(1940, 1990);
    tavik::regress_and_verify(*g.run, g.m);
  });
  ASSERT_FALSE(o.stopped) << o.stop_text;
  ASSERT_EQ(g.m.n_models, 2);
  const tavik::VerificationResults before = g.m.results;
  o = run("", [&] { tavik::end_of_run(*g.run, g.m); });
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stop_text, "Finished with non-prewhitened tavikOSX reconstructions");
  EXPECT_EQ(o.console, "\n\n");  // "(/)": two empty lines
  ASSERT_EQ(o.files.size(), 2u);
  const auto rec = lines_of(o.files.at("tavikOSX_npw_recons_col.txt"));
  ASSERT_EQ(rec.size(), 2u + 2 + 91);
  EXPECT_EQ(rec[0], "    1  -100.25   40.50");
  EXPECT_EQ(rec[1], "    2  -101.25   41.00");
  EXPECT_EQ(rec[3], " year        1        2");
  // Over the calibration years the rescaled reconstructions have the actual mean and sd.
  for (int k = 0; k < 2; ++k) {
    double mean = 0, ss = 0;
    for (int y = 1940; y <= 1990; ++y) mean += g.m.recon(y - 1900, k) / 51.0;
    for (int y = 1940; y <= 1990; ++y)
      ss += (g.m.recon(y - 1900, k) - mean) * (g.m.recon(y - 1900, k) - mean) / 50.0;
    EXPECT_NEAR(mean, before.actual_mean[k], 1e-3);
    EXPECT_NEAR(std::sqrt(ss), before.actual_sd[k], 1e-3);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%9.3f", g.m.recon(0, k));
    EXPECT_EQ(rec[4].substr(5 + 9 * k, 9), buf);
  }
  const auto sum = lines_of(o.files.at("tavikOSX_calver_npw_all.txt"));
  ASSERT_EQ(sum.size(), 3u);
  EXPECT_EQ(sum[2].substr(0, 20), "    2 -101.25  41.00");
}

// Prewhitened predictands 1930-2010 with predictors ending in 1990: the AR period 1950-2010 is
// cut at 1990; four result files; the white file holds the reconstructions unscaled.
TEST_F(ModelTest, ReddenedEndWithTheArPeriodCutAtThePredictorLastYear) {
  for (const char lag : {'N', 'Y'}) {
    SCOPED_TRACE(lag);
    Regressed g(2, 1930, 81);
    Outcome o = run("1\n" + kScreenAnswers + "\n\nS\n", [&] {
      g.s.ar.resize(tavik::kArTableRows, 2);
      for (int j = 0; j < 2; ++j) {
        g.s.ar(0, j) = 0.4f;   // phi(1)
        g.s.ar(10, j) = 1.0f;  // order 1
        g.s.ar(11, j) = 5.0f;  // AR-period mean
      }
      g.run = &g.s.prepare(1940, 1980);
      g.run->predictand_prewhiten = 'y';
      g.run->ar_first_year = 1950;
      g.run->ar_n_years = 61;
      g.run->predictand_lag = lag;
      tavik::regress_and_verify(*g.run, g.m);
    });
    ASSERT_FALSE(o.stopped) << o.stop_text;
    ASSERT_EQ(g.m.n_models, 2);
    EXPECT_NE(o.listing.find("*** Reconstructions before autoregression added in ***"),
              std::string::npos);
    const tavik::Matrix<float> white = g.m.recon;
    const tavik::Matrix<float> actual_before = g.s.actual;
    o = run("", [&] { tavik::end_of_run(*g.run, g.m); });
    EXPECT_EQ(o.stop_text, "Finished with reddened tavikOSX reconstructions");
    EXPECT_EQ(g.run->ar_n_years, 41);
    ASSERT_EQ(o.files.size(), 4u);
    const auto wht = lines_of(o.files.at("tavikOSX_wht_recons_col.txt"));
    ASSERT_EQ(wht.size(), 95u);
    EXPECT_EQ(wht[2], " The WHITE reconstructions based on AR prewhitening:");
    char buf[16];
    std::snprintf(buf, sizeof buf, "%9.3f", white(10, 1));
    EXPECT_EQ(wht[14].substr(14, 9), buf);
    const auto red = lines_of(o.files.at("tavikOSX_red_recons_col.txt"));
    ASSERT_EQ(red.size(), 93u);
    EXPECT_EQ(red[0], " The REDDENED reconstructions with AR persistence added back in:");
    EXPECT_EQ(red[1], " year        1        2");
    EXPECT_TRUE(o.files.count("tavikOSX_calver_wht_all.txt"));
    EXPECT_TRUE(o.files.count("tavikOSX_calver_red_all.txt"));
    EXPECT_NE(o.console.find("\n *** Reconstructions With Autoregression Added In ***\n"),
              std::string::npos);
    EXPECT_NE(o.listing.find("Final prewhitening of reconstructions prior to adding persistence"),
              std::string::npos);
    // Reddened tables: the row formats of the reddened pass (3-digit numbers after 4 blanks).
    EXPECT_NE(o.listing.find("\n      1 "), std::string::npos);
    // The actual predictands are reddened; the reddened verification compares with them only
    // when the predictands were lagged, otherwise with the predictands as read.
    EXPECT_NE(g.s.actual(5, 0), actual_before(5, 0));
    const tavik::MatrixView<const float> cmp =
        lag == 'Y' ? g.s.actual.cview() : g.s.raw.cview();
    for (int k = 0; k < 2; ++k) {
      double mean = 0, ss = 0, am = 0, as = 0;
      for (int y = 1940; y <= 1980; ++y) {
        mean += g.m.recon(y - 1900, k) / 41.0;
        am += cmp(y - 1930, k) / 41.0;
      }
      for (int y = 1940; y <= 1980; ++y) {
        ss += std::pow(g.m.recon(y - 1900, k) - mean, 2) / 40.0;
        as += std::pow(cmp(y - 1930, k) - am, 2) / 40.0;
      }
      EXPECT_NEAR(mean, am, 2e-3);
      EXPECT_NEAR(std::sqrt(ss), std::sqrt(as), 2e-3);
    }
  }
}

}  // namespace
