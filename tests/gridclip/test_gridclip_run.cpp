// gridclip whole-run tests: the console transcript and the three region files of a region.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gridclip_run.h"

namespace {

using namespace gridclip_test;

// Three points inside the box 45/35/10/-10 (two of them on its corners) and four just outside
// it, one beyond each bound. The region's points carry 0.1 t - 1, 0.1 t + 1 and 0.1 t in year
// 1900 + t, so the regional mean is a straight line (which the spline keeps) and sigma is 1.
TestAtlas edge_atlas() {
  TestAtlas a;
  // Each point is longitude, then latitude. The points inside the box stand at places 1, 2 and 4,
  // so the expected files must show grid number 4 after 2: the number is the place in the atlas,
  // not a new count.
  a.points = {{-10.0, 35.0}, {10.0, 45.0},   {10.01, 40.0}, {0.0, 40.0},
              {0.0, 34.99},  {-10.01, 40.0}, {0.0, 45.01}};
  for (int t = 0; t < 10; ++t) {
    const double base = 0.1 * t;
    // One value per point, in the order of a.points. The outside points carry 9.999 so that a
    // wrongly kept one shows: in 1900 the mean of -1, 1 and 0 is 0, but one 9.999 more would make
    // it 2.500.
    a.rows.push_back({base - 1.0, base + 1.0, 9.999, base, 9.999, 9.999, 9.999});
  }
  return a;
}

// A console line of the region-file messages: the text, then the file name from column 55.
std::string saved_in(std::string_view text, std::string_view file) {
  std::string s = " " + std::string(text);
  // The leading blank is column 1, so padding to 54 characters puts the file name in column 55. A
  // message of more than 53 characters would lose its end here.
  s.resize(54, ' ');
  return s + std::string(file) + "\n";
}

// One table cell: eight columns, three decimals, right-aligned, so 0.1 gives three blanks and
// 0.100.
std::string f83(double v) {
  char cell[16];
  std::snprintf(cell, sizeof cell, "%8.3f", v);
  return cell;
}

TEST(GridclipRun, WholeRunTranscriptAndRegionFiles) {
  Session run;
  run.install(edge_atlas());
  // The answers follow the order of the prompts: north, south, east and west bound, confirmation,
  // name, frozen points, normalizing, spline years, plot menu, another spline, menu again, another
  // region, final return. An added or dropped prompt shifts every answer after it.
  const harness::RunResult r =
      run.answer({"45", "35", "10", "-10", "y", "Spain", "n", "n", "10", "", "n", "c", "", ""});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(r.timed_out);
  const std::string expected =
      kWelcome + "\n Okay, read in the XY coordinates now.\n" + " Grid points read in is:     7\n" +
      "\n Okay, read in the drought reconstructions now.\n" +
      "\n Velm scPDSI recons read in:   1900  1909    10\n" +
      "\n Okay, extract the Velm sub-region now\n" + asked("Enter high lat to keep", "45") +
      asked("Enter low lat to keep", "35") + asked("Enter east lon to keep", "10") +
      asked("Enter west lon to keep", "-10") + "\n Echo:    45.00   35.00   10.00  -10.00\n" +
      "\n" + asked("Sub-region coordinates okay? <y>/n", "y") +
      "\n Grid points to extract:     3\n" + " Enter geographic name for your extracted\n" +
      " region, like Syria, Spain, Central_Europe\n" +
      asked("(only a maximum of 20 characters is used)", "Spain") + "\n" +
      asked("Extract frozen grid points only? <y>/n", "n") + "\n" +
      asked("Normalize mean extracted series? y/<n>", "n") + "\n" +
      saved_in("Regional grid point coordinates saved in file: ", "Spain_XY.txt") +
      saved_in("Regional grid point reconstructions saved in file: ", "Spain_ALL.txt") +
      saved_in("Regional grid point average data saved in file: ", "Spain_AVG.txt") +
      "\n For plotting the regional scPDSI, what\n" +
      asked("spline smoothing in years do you want?", "10") + kMenu + "\n" + "\n" +
      asked("Want a different spline smoothing? y/<n>", "n") + kMenu + "c\n" + "\n" +
      asked("Extract another region now? y/<n>", "") + " \n" + " End gridclip\n" + kPressReturn +
      "\n";
  EXPECT_EQ(r.transcript, expected);

  // Latitude (35 + 45 + 40) / 3 = 40 and longitude (-10 + 10 + 0) / 3 = 0, from the three kept
  // points.
  const std::string header = " Mean latitude and longitude of region:  Spain   40.00    0.00\n";
  EXPECT_EQ(run.read_file("Spain_XY.txt"), header +
                                               "      LON      LAT     GRID\n"
                                               "   -10.00    35.00        1\n"
                                               "    10.00    45.00        2\n"
                                               "     0.00    40.00        4\n");
  std::string all = header + " YEAR       1       2       4\n";
  std::string avg = header + " year   ncnt    mean   sigma   sderr  10yrmn  10yrsg  10yrse\n";
  for (int t = 0; t < 10; ++t) {
    // Must stay the same expression as in edge_atlas(), since the expected cells are built from
    // it.
    const double base = 0.1 * t;
    all += std::to_string(1900 + t).insert(0, 1, ' ') + f83(base - 1.0) + f83(base + 1.0) +
           f83(base) + "\n";
    // The deviations -1, 1 and 0 give sigma sqrt(2 / (3 - 1)) = 1 and standard error 1 / sqrt(3) =
    // 0.577 in each year. The three smoothed columns repeat the yearly ones because a straight
    // line and constants pass the spline unchanged.
    avg += " " + std::to_string(1900 + t) + "      3" + f83(base) + "   1.000   0.577" + f83(base) +
           "   1.000   0.577\n";
  }
  EXPECT_EQ(run.read_file("Spain_ALL.txt"), all);
  EXPECT_EQ(run.read_file("Spain_AVG.txt"), avg);
  // Neither menu answer of this run, the empty one or c, may leave a PostScript file behind.
  EXPECT_FALSE(run.exists("ExtractedscPDSIRegion:Spain_AVG.txt.ps"));
}

// Independent statistics: count, mean, sigma (divisor count - 1) and standard error per year,
// computed here in double precision from the values written into the atlas.
TEST(GridclipRun, RegionalStatisticsMatchAnIndependentComputation) {
  TestAtlas a;
  a.first_year = 1500;
  // The box answered below is 3/0/5/0, so the first four points are kept and the fifth lies
  // outside.
  a.points = {{1.0, 1.0}, {2.0, 1.5}, {3.0, 2.0}, {4.0, 2.5}, {50.0, 50.0}};
  for (int k = 0; k < 40; ++k) {
    std::vector<double> row;
    for (int i = 0; i < 5; ++i) {
      // The values stay within -3 and 3, so none can be mistaken for the missing value -99.999.
      // The k * i term changes the spread between the points from year to year.
      row.push_back(std::round(1000.0 * 3.0 * std::sin(0.37 * k + 1.3 * i + 0.1 * k * i)) / 1000.0);
    }
    // Hits k = 3, 10, 17, 24, 31 and 38, at points 3, 2, 1, 0, 3 and 2, so each kept point has a
    // gap at least once.
    if (k % 7 == 3) row[static_cast<std::size_t>(k % 4)] = -99.999;  // one missing value
    // Leaves two values, the fewest for which the divisor count - 1 is not zero.
    if (k == 11) row[0] = row[1] = -99.999;                          // two missing values
    a.rows.push_back(row);
  }
  Session run;
  run.install(a);
  std::vector<std::string_view> script = {"3", "0", "5", "0"};
  for (std::string_view s : region_answers("Stats", "n", "n", "8")) script.push_back(s);
  script.push_back("n");
  script.push_back("");
  const harness::RunResult r = run.answer(script);
  ASSERT_EQ(r.exit_code, 0) << r.transcript;

  const std::vector<std::string> lines = lines_of(run.read_file("Stats_AVG.txt"));
  // Two heading lines, then one line per year; the loop below indexes the lines on this count.
  ASSERT_EQ(lines.size(), 2u + 40u);
  for (int k = 0; k < 40; ++k) {
    std::vector<double> present;
    for (int i = 0; i < 4; ++i) {
      const double v = a.rows[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
      // An exact comparison works because the same literal was stored in the row.
      if (v != -99.999) present.push_back(v);
    }
    double mean = 0.0;
    for (double v : present) mean += v;
    mean /= static_cast<double>(present.size());
    double ss = 0.0;
    for (double v : present) ss += (v - mean) * (v - mean);
    const double sigma = std::sqrt(ss / static_cast<double>(present.size() - 1));
    const double sderr = sigma / std::sqrt(static_cast<double>(present.size()));

    int year = 0;
    int count = 0;
    double got_mean = 0.0, got_sigma = 0.0, got_sderr = 0.0;
    const std::string& line = lines[2 + static_cast<std::size_t>(k)];
    // Reads only the yearly columns; the smoothed ones after them are left unread.
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %lf %lf %lf", &year, &count, &got_mean, &got_sigma,
                          &got_sderr),
              5)
        << line;
    EXPECT_EQ(year, 1500 + k);
    EXPECT_EQ(count, static_cast<int>(present.size())) << line;
    // Printing three decimals can already move a value by 0.0005; the tolerance is just over one
    // unit of the last printed place.
    EXPECT_NEAR(got_mean, mean, 0.0011) << line;
    EXPECT_NEAR(got_sigma, sigma, 0.0011) << line;
    EXPECT_NEAR(got_sderr, sderr, 0.0011) << line;
  }
}

}  // namespace
