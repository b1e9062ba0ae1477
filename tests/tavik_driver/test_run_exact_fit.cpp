// A whole run of tavik on a predictand that a predictor fits exactly: a station's July
// temperature reconstructed from the same station's monthly climate file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "harness.h"
#include "listing_text.h"

namespace {

using harness::CopyProgram;
using harness::RunResult;
using harness::Sandbox;
using namespace listing_text;

// Monthly mean temperature of year y and month m (1 to 12), to a tenth of a degree.
double temperature(int y, int m) {
  static const double kNormal[12] = {-3, -1, 3, 8, 13, 17, 20, 19, 15, 9, 3, -1};
  const double v = kNormal[m - 1] + 2.0 * std::sin(1.3 * y + 0.7 * m) +
                   0.9 * std::cos(0.31 * y * m + 1.1);
  return std::round(v * 10.0) / 10.0;
}

// The monthly climate file (i4,12f5.1) of 1951-1990, and its July column as data stored by
// series (10f6.2).
std::string climate_file() {
  std::string out = "Station A monthly mean temperature\n";
  char field[16];
  for (int y = 1951; y <= 1990; ++y) {
    std::snprintf(field, sizeof field, "%4d", y);
    out += field;
    for (int m = 1; m <= 12; ++m) {
      std::snprintf(field, sizeof field, "%5.1f", temperature(y, m));
      out += field;
    }
    out += "\n";
  }
  return out;
}
std::string july_file() {
  std::string out = "Station A July temperature\n";
  char field[16];
  for (int y = 1951; y <= 1990; ++y) {
    std::snprintf(field, sizeof field, "%6.2f", temperature(y, 7));
    out += field;
    if ((y - 1950) % 10 == 0) out += "\n";
  }
  return out;
}

// Fault: July among its own monthly predictors printed t = Inf, an AIC of -Infinity or NaN,
// an F ratio of asterisks with probability NaN, NaN standard errors in the listing and the
// correlations and betas file, and infinite t statistics in the verification listing; with
// those statistics blank, every criterion but the maximum adjusted R squared found no order
// and the run stopped with "No regression models passed". The statistics without a value are
// blank, and each criterion takes the exact fit at its limit and makes the model.
TEST(TavikExactFit, JulyReconstructedFromItsOwnMonthlyFileListsNoUndefinedStatistic) {
  // Each criterion with its cutoff.
  for (const char* criterion : {"1\n2", "2\n0.05", "3", "4"}) {
    SCOPED_TRACE(criterion);
    Sandbox box(harness::bin_path("tavik"), CopyProgram::No);
    box.write_file("climate.txt", climate_file());
    box.write_file("july.txt", july_file());
    // Predictors: monthly climate, no coordinates, one dataset, format 1, July alone, the
    // common interval. Predictands: one series 1951-1990. Calibration 1951-1980, point by
    // point, level 0.05, two tails, all eigenvectors, the criterion, long outputs; every pause
    // answered with L.
    std::string script =
        "\nn\nn\nn\nJuly exact fit\nclimate.txt\n3\n0\n1\n1\n000000100000\n\nn\nn\n"
        "july.txt\n4\n\n1\n1951\n1990\n(10f6.2)\n\nn\nn\n1951\n1980\n1\n0.05\n2\n4\n" +
        std::string(criterion) + "\nL\n";
    for (int i = 0; i < 12; ++i) script += "L\n";
    const RunResult r = box.run(script);
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.exit_code, 0) << r.transcript;
    EXPECT_EQ(lines_of(r.transcript).back(),
              "Finished with non-prewhitened tavikOSX reconstructions");
    EXPECT_EQ(r.transcript.find("NaN"), std::string::npos) << r.transcript;
    EXPECT_EQ(r.transcript.find("Inf"), std::string::npos) << r.transcript;
    for (const auto& [name, text] : box.files()) {
      EXPECT_EQ(text.find("NaN"), std::string::npos) << name;
      EXPECT_EQ(text.find("Inf"), std::string::npos) << name;
    }
    const std::string listing = box.read_file("tavikOSX_out.txt");
    for (const std::string line :
         {"         Predictor    1 pass:  r = 1.000*  t =        pct = 0.000  cJul climate",
          "           1     1   1.000        *0.0000*1.000   1.000   1.000*   1.000         *",
          "         Full model f-ratio:           prob: .00000     1 and   28 df",
          "         Pearson correlation:      r = 1.000     t-stat:            prob: 0.00000"})
      EXPECT_NE(listing.find(line), std::string::npos) << line;
    EXPECT_NE(listing.find("Best order model using "), std::string::npos);
    EXPECT_NE(box.read_file("tavikOSX_ind_corrs_betas_1.txt")
                  .find("    1     1     0.00    0.00   1.000   1.000   0.000    cJul climate"),
              std::string::npos);
  }
}

}  // namespace
