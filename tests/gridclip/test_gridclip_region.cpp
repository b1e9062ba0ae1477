// gridclip regions: selection at the box bounds, frozen and normalise options, regions that
// select nothing or use few years, region names, and a second region.
#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gridclip_run.h"

namespace {

using namespace gridclip_test;

// Three points in the box 10/0/10/0, one outside it; years 1950-1959. Point 2 misses 1952,
// points 1 and 2 miss 1955; point 3 misses 1957 to 1959.
TestAtlas gappy_atlas() {
  TestAtlas a;
  a.first_year = 1950;
  a.points = {{1.0, 1.0}, {2.0, 2.0}, {3.0, 3.0}, {30.0, 30.0}};
  for (int k = 0; k < 10; ++k) {
    std::vector<double> row = {1.0 + k, 2.0 + k, 3.0 + k, 50.0};
    if (k == 2) row[1] = -99.999;
    if (k == 5) row[0] = row[1] = -99.999;
    if (k >= 7) row[2] = -99.999;
    a.rows.push_back(row);
  }
  return a;
}

std::vector<std::string_view> one_region(std::vector<std::string_view> box, std::string_view name,
                                         std::string_view frozen, std::string_view normalise) {
  std::vector<std::string_view> s = std::move(box);
  for (std::string_view a : region_answers(name, frozen, normalise, "5")) s.push_back(a);
  s.push_back("n");
  s.push_back("");
  return s;
}

std::vector<std::string> rows_of(const std::string& file) {
  std::vector<std::string> lines = lines_of(file);
  lines.erase(lines.begin(), lines.begin() + 2);
  return lines;
}

// Frozen "y" keeps only the years in which every selected point has a value; frozen "n" every
// year with at least one value, showing -99.999 for the others. The average file writes each
// used year's own year, also across the gaps that frozen "y" leaves.
TEST(GridclipRegion, FrozenAndAllPointsYears) {
  Session frozen;
  frozen.install(gappy_atlas());
  ASSERT_EQ(frozen.answer(one_region({"10", "0", "10", "0"}, "R", "", "n")).exit_code, 0);
  EXPECT_EQ(
      rows_of(frozen.read_file("R_ALL.txt")),
      (std::vector<std::string>{" 1950   1.000   2.000   3.000", " 1951   2.000   3.000   4.000",
                                " 1953   4.000   5.000   6.000", " 1954   5.000   6.000   7.000",
                                " 1956   7.000   8.000   9.000"}));
  const std::vector<std::string> avg = rows_of(frozen.read_file("R_AVG.txt"));
  ASSERT_EQ(avg.size(), 5u);
  EXPECT_EQ(avg[0].substr(0, 36), " 1950      3   2.000   1.000   0.577");
  EXPECT_EQ(avg[2].substr(0, 36), " 1953      3   5.000   1.000   0.577");
  EXPECT_EQ(avg[4].substr(0, 36), " 1956      3   8.000   1.000   0.577");

  Session all;
  all.install(gappy_atlas());
  ASSERT_EQ(all.answer(one_region({"10", "0", "10", "0"}, "R", "N", "n")).exit_code, 0);
  const std::vector<std::string> series = rows_of(all.read_file("R_ALL.txt"));
  ASSERT_EQ(series.size(), 10u);
  EXPECT_EQ(series[2], " 1952   3.000 -99.999   5.000");
  EXPECT_EQ(series[5], " 1955 -99.999 -99.999   8.000");
  EXPECT_EQ(series[9], " 1959  10.000  11.000 -99.999");
  const std::vector<std::string> avg_all = rows_of(all.read_file("R_AVG.txt"));
  ASSERT_EQ(avg_all.size(), 10u);
  EXPECT_EQ(avg_all[2].substr(0, 36), " 1952      2   4.000   1.414   1.000");
  // One value: no spread.
  EXPECT_EQ(avg_all[5].substr(0, 36), " 1955      1   8.000   0.000   0.000");
  EXPECT_EQ(avg_all[9].substr(0, 36), " 1959      2  10.500   0.707   0.500");
}

// A frozen answer other than y or n uses no year.
TEST(GridclipRegion, OtherFrozenAnswerUsesNoYear) {
  Session run;
  run.install(gappy_atlas());
  const harness::RunResult r = run.answer(one_region({"10", "0", "10", "0"}, "R", "x", "n"));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(rows_of(run.read_file("R_ALL.txt")).size(), 0u);
  EXPECT_EQ(lines_of(run.read_file("R_AVG.txt")).size(), 2u);
}

// Fault mended: a box that selects nothing (west of east, low above high, or away from every
// point) wrote the three region files with "NaN NaN" as the region's position. It is said on
// the console, writes no file, and the box is asked again; the next box makes the region.
TEST(GridclipRegion, BoxWithoutGridPointsIsAskedAgainAndWritesNoFile) {
  const std::vector<std::vector<std::string_view>> empty_boxes = {
      {"10", "0", "0", "10"},    // west bound east of the east bound
      {"0", "10", "10", "0"},    // low latitude above the high one
      {"-5", "-6", "-5", "-6"},  // no point there
  };
  for (const std::vector<std::string_view>& empty : empty_boxes) {
    Session run;
    run.install(gappy_atlas());
    std::vector<std::string_view> answers = empty;
    answers.push_back("y");
    for (std::string_view a : one_region({"10", "0", "10", "0"}, "R", "y", "n")) {
      answers.push_back(a);
    }
    const harness::RunResult r = run.answer(answers);
    EXPECT_EQ(r.exit_code, 0) << r.transcript;
    EXPECT_TRUE(contains(r.transcript,
                         "\n Grid points to extract:     0\n"
                         "\n *** No grid point lies in this sub-region: no file is written for it "
                         "***\n"
                         "\n Okay, extract the Velm sub-region now\n"))
        << r.transcript;
    EXPECT_TRUE(contains(r.transcript, "\n Grid points to extract:     3\n"));
    EXPECT_EQ(occurrences(r.transcript, "Enter geographic name"), 1u);
    EXPECT_TRUE(contains(r.transcript, " End gridclip\n"));
    EXPECT_FALSE(contains(run.read_file("R_XY.txt"), "NaN"));
    std::vector<std::string> names;
    for (const auto& [name, contents] : run.files()) {
      if (!name.starts_with("Dummy_") && name != "gridclip") names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"R_ALL.txt", "R_AVG.txt", "R_XY.txt"}));
  }
}

// Fewer than 4 used years cannot be smoothed: the smoothed columns hold the missing value.
TEST(GridclipRegion, TooFewYearsForTheSplineGiveMissingSmoothings) {
  TestAtlas a;
  a.points = {{1.0, 1.0}, {2.0, 2.0}};
  a.rows = {{1.0, 3.0}, {2.0, 6.0}, {3.0, 9.0}};
  Session run;
  run.install(a);
  const harness::RunResult r = run.answer(one_region({"5", "0", "5", "0"}, "Short", "y", "n"));
  EXPECT_EQ(r.exit_code, 0) << r.transcript;
  EXPECT_EQ(
      rows_of(run.read_file("Short_AVG.txt")),
      (std::vector<std::string>{" 1900      2   2.000   1.414   1.000 -99.999 -99.999 -99.999",
                                " 1901      2   4.000   2.828   2.000 -99.999 -99.999 -99.999",
                                " 1902      2   6.000   4.243   3.000 -99.999 -99.999 -99.999"}));
}

// Normalised means have mean 0 and standard deviation 1 over the used years; sigma and the
// standard error keep their units. Means without spread become 0 instead of a division by 0.
TEST(GridclipRegion, NormalisedMeans) {
  Session run;
  run.install(gappy_atlas());
  ASSERT_EQ(run.answer(one_region({"10", "0", "10", "0"}, "Z", "n", "Y")).exit_code, 0);
  const std::vector<std::string> avg = rows_of(run.read_file("Z_AVG.txt"));
  ASSERT_EQ(avg.size(), 10u);
  std::vector<double> z;
  for (const std::string& line : avg) {
    int year = 0, count = 0;
    double mean = 0.0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %lf", &year, &count, &mean), 3);
    z.push_back(mean);
  }
  double sum = 0.0, squares = 0.0;
  for (double v : z) sum += v;
  for (double v : z) squares += (v - sum / 10.0) * (v - sum / 10.0);
  EXPECT_NEAR(sum / 10.0, 0.0, 0.001);
  EXPECT_NEAR(std::sqrt(squares / 9.0), 1.0, 0.002);
  EXPECT_EQ(avg[2].substr(20, 16), "   1.414   1.000");

  TestAtlas flat;
  flat.points = {{1.0, 1.0}};
  flat.rows = {{2.0}, {2.0}, {2.0}, {2.0}, {2.0}};
  Session constant;
  constant.install(flat);
  ASSERT_EQ(constant.answer(one_region({"5", "0", "5", "0"}, "Flat", "y", "y")).exit_code, 0);
  for (const std::string& line : rows_of(constant.read_file("Flat_AVG.txt"))) {
    EXPECT_EQ(line.substr(12, 8), "   0.000") << line;
  }
}

// An empty name is refused with its message; a long one is cut to 20 characters; a blank
// inside a name stays, in the file names too.
TEST(GridclipRegion, RegionNames) {
  Session run;
  run.install(gappy_atlas());
  const harness::RunResult r = run.answer({"10",
                                           "0",
                                           "10",
                                           "0",
                                           "y",
                                           "",
                                           "   ",
                                           "Central_Europe_and_Alps",
                                           "y",
                                           "n",
                                           "5",
                                           "",
                                           "",
                                           "",
                                           "y",
                                           "10",
                                           "0",
                                           "10",
                                           "0",
                                           "y",
                                           "Upper Rhine",
                                           "y",
                                           "n",
                                           "5",
                                           "",
                                           "",
                                           "",
                                           "n",
                                           ""});
  EXPECT_EQ(r.exit_code, 0);
  const std::string question =
      " Enter geographic name for your extracted\n"
      " region, like Syria, Spain, Central_Europe\n";
  const std::string refused = "\n You did not enter a region name. Please enter something!\n\n";
  EXPECT_TRUE(contains(r.transcript,
                       question + asked("(only a maximum of 20 characters is used)", "") + refused +
                           question + asked("(only a maximum of 20 characters is used)", "   ") +
                           refused + question))
      << r.transcript;
  EXPECT_TRUE(run.exists("Central_Europe_and_A_XY.txt"));
  EXPECT_TRUE(contains(run.read_file("Central_Europe_and_A_AVG.txt"),
                       "region:  Central_Europe_and_A    2.00    2.00\n"));
  EXPECT_TRUE(run.exists("Upper Rhine_ALL.txt"));
  EXPECT_TRUE(contains(r.transcript, "Upper Rhine_AVG.txt\n"));
}

// The region name becomes part of file names: a "/" would write them outside the working
// folder (or to an absolute path), so such a name is refused and asked again.
TEST(GridclipRegion, RegionNameWithSlashCannotLeaveTheFolder) {
  Session run;
  run.install(gappy_atlas());
  const harness::RunResult r =
      run.answer(one_region({"10", "0", "10", "0"}, "../escape\nSafe", "y", "n"));
  EXPECT_EQ(r.exit_code, 0) << r.transcript;
  EXPECT_TRUE(contains(r.transcript, "\n *** A region name cannot contain a / ***\n\n"))
      << r.transcript;
  EXPECT_FALSE(run.exists("../escape_XY.txt"));
  EXPECT_TRUE(run.exists("Safe_XY.txt"));
}

// "n" at the box question asks the four bounds again; "Y" at the end starts a second region
// without reading the atlas again, and the same name replaces the first region's files.
TEST(GridclipRegion, BoxAskedAgainAndASecondRegionReplacesTheFiles) {
  Session run;
  run.install(gappy_atlas());
  const harness::RunResult r = run.answer(
      {"1", "1", "1",   "1", "n",   "10", "0", "10",   "0", "",  "Same", "y", "n", "5", "", "",
       "",  "Y", "1.5", "0", "1.5", "0",  "y", "Same", "n", "n", "5",    "",  "",  "",  "", ""});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(occurrences(r.transcript, "Okay, extract the Velm sub-region now"), 3u);
  EXPECT_EQ(occurrences(r.transcript, "Okay, read in the drought reconstructions now."), 1u);
  EXPECT_TRUE(contains(r.transcript, "\n Echo:     1.00    1.00    1.00    1.00\n\n" +
                                         asked("Sub-region coordinates okay? <y>/n", "n") +
                                         "\n Okay, extract the Velm sub-region now\n"));
  // The second region holds grid point 1 only.
  EXPECT_EQ(run.read_file("Same_XY.txt"),
            " Mean latitude and longitude of region:  Same    1.00    1.00\n"
            "      LON      LAT     GRID\n"
            "     1.00     1.00        1\n");
  EXPECT_EQ(rows_of(run.read_file("Same_ALL.txt")).size(), 9u);
}

}  // namespace

namespace {

// More than 5000 used years exceed gridclip's spline: the run ends with the spline's message
// before any plot, and the region series file is complete.
TEST(GridclipRegion, MoreYearsThanTheSplineTakesEndTheRun) {
  TestAtlas a;
  a.first_year = -3000;
  a.points = {{1.0, 1.0}};
  for (int k = 0; k < 5001; ++k) a.rows.push_back({0.001 * (k % 100)});
  Session run;
  run.install(a);
  const harness::RunResult r = run.answer(one_region({"5", "0", "5", "0"}, "Long", "y", "n"));
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_TRUE(contains(r.transcript,
                       "\n *** series too long for spline subroutine ***\n"
                       "  *** enlarge mxy parameter in subroutine ***\n\n" +
                           kPressReturn))
      << r.transcript;
  EXPECT_FALSE(contains(r.transcript, "plot options menu"));
  EXPECT_EQ(lines_of(run.read_file("Long_ALL.txt")).size(), 2u + 5001u);
}

// A region file on a full device: the write error is reported once, with its reason and the
// file's name, and the run ends with exit status 1.
TEST(GridclipRegion, RegionFileOnAFullDeviceIsReportedOnce) {
  for (const char* file : {"R_XY.txt", "R_ALL.txt", "R_AVG.txt"}) {
    Session run;
    run.install(gappy_atlas());
    ASSERT_EQ(::symlink("/dev/full", (run.dir() / file).c_str()), 0);
    const harness::RunResult r = run.answer(one_region({"10", "0", "10", "0"}, "R", "n", "n"));
    EXPECT_EQ(r.exit_code, 1) << file;
    const std::string error = "(file '" + std::string(file) + "'): write failed on '" + file +
                              "': No space left on device\n";
    EXPECT_TRUE(contains(r.transcript, error + kPressReturn)) << r.transcript;
    EXPECT_EQ(r.transcript.find("Fatal I/O error"), r.transcript.rfind("Fatal I/O error")) << file;
  }
}

// SIGINT at the question after the first plot: the region files written so far are complete
// (the series file whole, the average file its header line) and the run ends with status 130.
TEST(GridclipRegion, InterruptAtAQuestionLeavesCompleteFiles) {
  Session whole;
  whole.install(gappy_atlas());
  ASSERT_EQ(whole.answer(one_region({"10", "0", "10", "0"}, "R", "n", "n")).exit_code, 0);
  Session run;
  run.install(gappy_atlas());
  // The box, the region's answers and the first plot's menu.
  const std::string script = "10\n0\n10\n0\ny\nR\nn\nn\n5\n\n";
  const harness::RunResult r =
      run.run_interrupted(script, {"Want a different spline smoothing?", SIGINT, {}},
                          std::chrono::seconds(20), {{"DISPLAY", ""}});
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 128 + SIGINT) << r.transcript;
  EXPECT_TRUE(r.transcript.ends_with("==> \n *** The run was interrupted by SIGINT ***\n"))
      << r.transcript;
  EXPECT_EQ(run.read_file("R_XY.txt"), whole.read_file("R_XY.txt"));
  EXPECT_EQ(run.read_file("R_ALL.txt"), whole.read_file("R_ALL.txt"));
  EXPECT_EQ(run.read_file("R_AVG.txt"), lines_of(whole.read_file("R_AVG.txt"))[0] + "\n");
}

}  // namespace
