// Whole-program runs of tavik with monthly climate predictands and a coordinates file: every
// variable of a station (each month, each lag and lead of a month) carries the station's point
// into the result files.
#include <gtest/gtest.h>

#include <cstdio>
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

// Predictors: 3 series 1901-1960, stored by series.
const std::string kPredictors =
    "\nn\ny\nn\nClimate points\npred.txt\n4\n\n3\nY\n1901\n1960\n(10f6.2)\n\nn\nn\n";
// After the predictands' lag answers: calibration 1931-1960, point-by-point regression with
// short output, RETURN after each of the `models` models.
std::string to_the_end(std::size_t models) {
  return "1931\n1960\n1\n0.05\n2\n4\n1\n0\nS\n" + std::string(models, '\n') + "S\n";
}

// Monthly climate 1921-1970 of `stations` stations in menu format 2 ("(i4/i5,12f5.2)"): June
// and July of station s follow predictors 2s-1 and 2s (mod 3) of the year `shift` years later,
// the other months are 1.00.
std::string climate_file(int stations, int shift) {
  std::string out;
  for (int s = 1; s <= stations; ++s) {
    out += "Station " + std::to_string(s) + "\n";
    for (int y = 1921; y <= 1970; ++y) {
      char field[16];
      std::snprintf(field, sizeof field, "%4d", y);
      out += field;
      for (int m = 1; m <= 12; ++m) {
        const int j = m == 6 ? 2 * s - 1 : 2 * s;
        std::snprintf(field, sizeof field, "%5.2f",
                      m == 6 || m == 7 ? predictand((j - 1) % 3 + 1, y + shift) : 1.0);
        out += field;
      }
      out += "\n";
    }
  }
  return out;
}

struct Point {
  double lon;
  double lat;
};

// The coordinates of a model as a result file shows them under `fmt` (two f fields).
std::string shown(const char* fmt, Point p) {
  char text[64];
  std::snprintf(text, sizeof text, fmt, p.lon, p.lat);
  return text;
}

// Fault mended: a station's point went to the row of the dataset's number in the coordinates
// array, which has one row per variable. With June and July kept, July carried 0.00 0.00 in
// the result files (with two stations it would have carried station 2's point, and station 2
// none), and so did the lag of July. Each variable now carries the point of its station.
TEST(TavikClimatePoints, EveryVariableOfAStationCarriesItsPoint) {
  const Point one{-110.5, 35.25};
  const Point two{-98.75, 41.0};
  const struct {
    const char* what;
    int stations;
    int shift;
    std::string answers;        // predictands: from the data kind to the lag answers
    std::vector<Point> points;  // the point of each model, in order
  } cases[] = {
      {"one station, June and July", 1, 0, "3\n4\nxy.txt\n\n1\n2\n0000011\n\nn\nn\n", {one, one}},
      {"two stations", 2, 0, "3\n4\nxy.txt\n\n2\ny\n2\n0000011\n\nn\nn\n", {one, one, two, two}},
      // June and July lagged a year follow the predictors.
      {"lag t-1 of June and July", 1, 1,
       "3\n4\nxy.txt\n\n1\n2\n0000011\n\nn\ny\ny\n00001000000\n", {one, one}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box(harness::bin_path("tavik"), CopyProgram::No);
    box.write_file("pred.txt", data_file("Predictor", 3, 1901, 60, predictor));
    box.write_file("dep.txt", climate_file(c.stations, c.shift));
    box.write_file("xy.txt", c.stations == 1 ? "-110.5 35.25\n" : "-110.5 35.25\n-98.75 41.0\n");
    const RunResult r = box.run(kPredictors + "dep.txt\n" + c.answers + to_the_end(c.points.size()));
    ASSERT_EQ(r.exit_code, 0) << r.transcript;
    const std::string summary = box.read_file("tavikOSX_calver_npw_all.txt");
    const std::vector<std::string> rows = lines_of(summary);
    ASSERT_EQ(rows.size(), c.points.size() + 1) << summary;
    const std::vector<std::string> columns = lines_of(box.read_file("tavikOSX_npw_recons_col.txt"));
    ASSERT_GE(columns.size(), c.points.size());
    for (std::size_t k = 0; k < c.points.size(); ++k) {
      EXPECT_EQ(rows[k + 1].substr(5, 15), shown("%8.2f%7.2f", c.points[k])) << summary;
      EXPECT_EQ(columns[k].substr(5), shown("%9.2f%8.2f", c.points[k])) << columns[k];
    }
  }
}

}  // namespace
