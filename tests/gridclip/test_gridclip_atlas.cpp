// gridclip atlas input: the default files and the name questions, the reading rules of the
// coordinates and reconstruction files, and the checked limits of the atlas.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gridclip_run.h"

namespace {

using namespace gridclip_test;

const std::string kXyQuestion = "Input XY coordinate file name";
const std::string kReconQuestion = "Input drought file name";

TestAtlas small_atlas() {
  TestAtlas a;
  a.points = {{1.0, 1.0}, {2.0, 2.0}};
  for (int k = 0; k < 6; ++k) a.rows.push_back({0.5 * k, -0.25 * k});
  return a;
}

// The answers of one whole region over the box 90/-90/180/-180 named "All", then the end.
std::vector<std::string_view> whole_region() {
  std::vector<std::string_view> s = {"90", "-90", "180", "-180"};
  for (std::string_view a : region_answers("All", "n", "n", "5")) s.push_back(a);
  s.push_back("n");
  s.push_back("");
  return s;
}

// The answers of one region over the box 20/0/10/-10 (name and frozen answer given, no
// normalising, period 5), then the end.
std::vector<std::string_view> south_region(std::string_view name, std::string_view frozen) {
  std::vector<std::string_view> s = {"20", "0", "10", "-10"};
  for (std::string_view a : region_answers(name, frozen, "n", "5")) s.push_back(a);
  s.push_back("n");
  s.push_back("");
  return s;
}

std::vector<std::string_view> after(std::initializer_list<std::string_view> first,
                                    const std::vector<std::string_view>& rest) {
  std::vector<std::string_view> s(first);
  s.insert(s.end(), rest.begin(), rest.end());
  return s;
}

TEST(GridclipAtlas, DefaultFilesNextToTheProgramAskNoName) {
  Session run;
  run.install(small_atlas());
  const harness::RunResult r = run.answer(whole_region());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(contains(r.transcript, kXyQuestion));
  EXPECT_FALSE(contains(r.transcript, kReconQuestion));
  EXPECT_TRUE(contains(r.transcript, " Grid points read in is:     2\n"));
  EXPECT_TRUE(contains(r.transcript, "\n Velm scPDSI recons read in:   1900  1905     6\n"));
}

// A typed name that names no file is asked for again after one line with the reason (it used
// to be asked for again in silence); the missing default names are what the question says.
TEST(GridclipAtlas, MissingDefaultFilesAreAskedByNameUntilOneExists) {
  Session run;
  const TestAtlas a = small_atlas();
  run.write_file("xy.txt", a.coordinates_file());
  run.write_file("recons.txt", a.reconstruction_file());
  const harness::RunResult r =
      run.answer(after({"nothing.txt", "xy.txt", "none.txt", "recons.txt"}, whole_region()));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(contains(r.transcript, "\n Okay, read in the XY coordinates now.\n\n" +
                                         asked(kXyQuestion, "nothing.txt") +
                                         "\n *** cannot find file 'nothing.txt': No such file or "
                                         "directory ***\n\n" +
                                         asked(kXyQuestion, "xy.txt") +
                                         " Grid points read in is:     2\n"))
      << r.transcript;
  EXPECT_TRUE(contains(r.transcript, "\n Okay, read in the drought reconstructions now.\n\n" +
                                         asked(kReconQuestion, "none.txt") +
                                         "\n *** cannot find file 'none.txt': No such file or "
                                         "directory ***\n\n" +
                                         asked(kReconQuestion, "recons.txt") +
                                         "\n Velm scPDSI recons read in:"))
      << r.transcript;
  EXPECT_TRUE(run.exists("All_AVG.txt"));
}

// A name longer than its 80 characters is refused and asked again: the file of the cut name
// (once read in place of the one typed) is not read.
TEST(GridclipAtlas, FileNameLongerThanItsBufferIsAskedAgain) {
  Session run;
  const TestAtlas a = small_atlas();
  const std::string cut = std::string(76, 'x') + ".txt";
  TestAtlas other = a;
  other.points = {{50.0, 50.0}};
  run.write_file(cut, other.coordinates_file());
  run.write_file("xy.txt", a.coordinates_file());
  run.write_file("Dummy_Reconstructions.txt", a.reconstruction_file());
  const harness::RunResult r = run.answer(after({cut + "y", "xy.txt"}, whole_region()));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(contains(
      r.transcript, asked(kXyQuestion, cut + "y") +
                        "\n *** The answer is too long: it may have at most 80 characters ***\n" +
                        "\n" + asked(kXyQuestion, "xy.txt") + " Grid points read in is:     2\n"))
      << r.transcript;
}

// An answer beginning with "/" (an absolute path too, of any length) ends the run with the
// file's stop text.
TEST(GridclipAtlas, SlashAtAFileNameStopsTheRun) {
  struct Case {
    bool xy_present;
    std::string answer;
    std::string question;
    std::string stop_text;
  };
  const std::vector<Case> cases = {
      {false, "/", kXyQuestion, "Finding the XY file is a problem."},
      {false, "/tmp/xy.txt", kXyQuestion, "Finding the XY file is a problem."},
      // Longer than the 80 characters of a name: once refused as too long.
      {false, "/" + std::string(90, 'x'), kXyQuestion, "Finding the XY file is a problem."},
      {true, "/", kReconQuestion, "Finding the Velm recon file is a problem."},
      {true, "/" + std::string(90, 'r'), kReconQuestion, "Finding the Velm recon file is a problem."},
  };
  for (const Case& c : cases) {
    Session run;
    if (c.xy_present) run.write_file("Dummy_XY_Coordinates.txt", small_atlas().coordinates_file());
    const harness::RunResult r = run.answer({c.answer, ""});
    EXPECT_EQ(r.exit_code, 0) << c.answer;
    EXPECT_TRUE(
        contains(r.transcript, asked(c.question, c.answer) + c.stop_text + "\n" + kPressReturn))
        << r.transcript;
  }
}

TEST(GridclipAtlas, EmptyFileNameIsAFatalError) {
  Session run;
  const harness::RunResult r = run.answer({"", ""});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.transcript, "Bad file specification")) << r.transcript;
}

TEST(GridclipAtlas, EmptyReconstructionFileIsAFatalError) {
  Session run;
  run.write_file("Dummy_XY_Coordinates.txt", small_atlas().coordinates_file());
  run.write_file("Dummy_Reconstructions.txt", "");
  const harness::RunResult r = run.answer({""});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.transcript, "Fatal I/O error in READ")) << r.transcript;
}

// Heading lines are skipped, further items on a line ignored, and a line with one number
// takes its second from the next line.
TEST(GridclipAtlas, CoordinatesFileReadingRules) {
  Session run;
  run.write_file("Dummy_XY_Coordinates.txt",
                 " Mean latitude and longitude of region:  Spain   40.00    0.00\n"
                 "      LON      LAT     GRID\n"
                 "    -5.00    40.00        7\n"
                 "Site name here\n"
                 "     3.00    41.00      11 extra\n"
                 "  6.5\n"
                 " 42.5\n");
  TestAtlas a;
  a.rows = {{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}, {7.0, 8.0, 9.0}, {1.5, 2.5, 3.5}};
  run.write_file("Dummy_Reconstructions.txt", a.reconstruction_file());
  const harness::RunResult r = run.answer(whole_region());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(contains(r.transcript, " Grid points read in is:     3\n"));
  const std::vector<std::string> xy = lines_of(run.read_file("All_XY.txt"));
  ASSERT_EQ(xy.size(), 5u);
  EXPECT_EQ(xy[2], "    -5.00    40.00        1");
  EXPECT_EQ(xy[3], "     3.00    41.00        2");
  EXPECT_EQ(xy[4], "     6.50    42.50        3");
}

// The first line is never data; a heading among the rows takes no row; each row keeps the year
// of its year field (years left out are missing everywhere); a row with a blank year field
// follows the row before; a short line's missing fields are missing values (they once read as
// 0.0); values beyond the grid points are ignored; a field without a point gets one before its
// last 3 digits.
TEST(GridclipAtlas, ReconstructionFileReadingRules) {
  Session run;
  run.write_file("Dummy_XY_Coordinates.txt", "1 1\n2 2\n3 3\n");
  run.write_file("Dummy_Reconstructions.txt",
                 " 1800   9.000   9.000   9.000\n"
                 " 1801   1.000   2.000   3.000\n"
                 " YEAR       1       2       3\n"
                 " 1805   4.000   5.000   6.000   7.000\n"
                 "        1.500\n"
                 " 1807    2500   3.000  -1.000\n");
  const harness::RunResult r = run.answer(whole_region());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(contains(r.transcript, "\n Velm scPDSI recons read in:   1801  1807     7\n"))
      << r.transcript;
  const std::vector<std::string> all = lines_of(run.read_file("All_ALL.txt"));
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[2], " 1801   1.000   2.000   3.000");
  EXPECT_EQ(all[3], " 1805   4.000   5.000   6.000");
  EXPECT_EQ(all[4], " 1806   1.500 -99.999 -99.999");
  EXPECT_EQ(all[5], " 1807   2.500   3.000  -1.000");
}

// Fault mended: a TAB-separated atlas was read in fixed 8-character columns after its TABs
// became blanks, so digits slid between cells (1.500 read as 261.500), exit 0. A data line with
// a TAB stops the run naming the file, line and column, TABs expanded or kept; a heading with
// TABs is still skipped.
TEST(GridclipAtlas, TabSeparatedReconstructionsStopTheRun) {
  for (const char* tabsize : {"8", "0"}) {
    SCOPED_TRACE(std::string("TABSIZE ") + tabsize);
    Session run;
    run.write_file("Dummy_XY_Coordinates.txt", "1 1\n2 2\n3 3\n");
    run.write_file("Dummy_Reconstructions.txt",
                   "Title\nYEAR\tP1\tP2\tP3\n 1900  -1.000   1.000   2.000\n"
                   "1901\t-10.626\t1.500\t-12.250\n");
    std::string script;
    for (std::string_view a : whole_region()) script += std::string(a) + "\n";
    const harness::RunResult r =
        run.run(script, std::chrono::seconds(20), {{"TABSIZE", tabsize}, {"DISPLAY", ""}});
    EXPECT_EQ(r.exit_code, 3) << r.transcript;
    EXPECT_TRUE(
        contains(r.transcript,
                 "\n *** Dummy_Reconstructions.txt, line 4, column 5: a TAB in a line whose "
                 "values are read in fixed columns; write the values in their columns "
                 "without TABs ***\n"))
        << r.transcript;
    EXPECT_FALSE(run.exists("All_ALL.txt"));
  }
}

// Fault mended: a line of a later year whose values do not read (NA for a missing value) was
// skipped as a heading, so that year became a year of missing values at every grid point, and
// a field holding parts of two numbers read as one ('  1   2 ' as 0.012; a value wider than its
// 8 columns shifts the rest of its line so), exit 0. Such a line stops the run naming the file,
// the line, the column and what it holds; a heading among the rows is still skipped.
TEST(GridclipAtlas, DataLinesThatDoNotReadStopTheRun) {
  const struct {
    const char* what;
    const char* line;  // line 4, after the rows of 1800 and 1801 and a heading
    const char* message;
  } cases[] = {
      {"a word for a missing value", " 1802   1.000      NA   3.000\n",
       "\n *** Dummy_Reconstructions.txt, line 5, column 14, grid point 2: the line of year 1802 "
       "does not read: 'NA' is no number ***\n *** Write a missing value as -99.999 or leave its "
       "field blank: a word such as NA is no value ***\n"},
      {"parts of two numbers", " 1802   1.000  1   2    3.000\n",
       "\n *** Dummy_Reconstructions.txt, line 5, column 14: the field of columns 14-21 holds "
       "'  1   2 ', not one number ***\n"},
      {"a value wider than its field", " 1802-1000.000   2.000   3.000\n",
       "\n *** Dummy_Reconstructions.txt, line 5, column 14: the field of columns 14-21 holds "
       "'0   2.00', not one number ***\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session run;
    run.write_file("Dummy_XY_Coordinates.txt", "1 1\n2 2\n3 3\n");
    run.write_file("Dummy_Reconstructions.txt",
                   std::string("Title\n 1800   1.000   2.000   3.000\n"
                               " 1801   1.000   2.000   3.000\n YEAR       1       2       3\n") +
                       c.line + " 1803   1.000   2.000   3.000\n");
    const harness::RunResult r = run.answer(whole_region());
    EXPECT_EQ(r.exit_code, 3) << r.transcript;
    EXPECT_TRUE(contains(r.transcript, c.message)) << r.transcript;
    EXPECT_FALSE(run.exists("All_ALL.txt"));
  }
  // The first row too: a data line whose word does not read is no heading (the atlas began a
  // year late), while a heading that begins with a year stays one.
  Session run;
  run.write_file("Dummy_XY_Coordinates.txt", "1 1\n2 2\n3 3\n");
  run.write_file("Dummy_Reconstructions.txt",
                 "Title\n 1800 to 1803, three grid points\n 1800   1.000      NA   3.000\n"
                 " 1801   1.000   2.000   3.000\n");
  const harness::RunResult r = run.answer(whole_region());
  EXPECT_EQ(r.exit_code, 3) << r.transcript;
  EXPECT_TRUE(
      contains(r.transcript,
               "\n *** Dummy_Reconstructions.txt, line 3, column 14, grid point 2: the line "
               "of year 1800 does not read: 'NA' is no number ***\n"))
      << r.transcript;
}

// A region file that left out years (here the frozen answer drops the year in which one of
// its points is missing) reads back with every row on its own year: the region series and
// average files of the second extraction show the years of the first, none shifted.
TEST(GridclipAtlas, RegionFileWithYearsLeftOutReadsBackOnItsYears) {
  Session run;
  TestAtlas a;
  a.points = {{-3.0, 10.0}, {4.0, 12.0}};
  for (int k = 0; k < 6; ++k) a.rows.push_back({0.5 * k, k == 2 ? -99.999 : 1.0 - 0.25 * k});
  run.install(a);
  ASSERT_EQ(run.answer(south_region("Frozen", "y")).exit_code, 0);
  const std::string series = run.read_file("Frozen_ALL.txt");
  ASSERT_FALSE(contains(series, "\n 1902 "));

  Session again;
  again.write_file("Frozen_XY.txt", run.read_file("Frozen_XY.txt"));
  again.write_file("Frozen_ALL.txt", series);
  const harness::RunResult r =
      again.answer(after({"Frozen_XY.txt", "Frozen_ALL.txt"}, whole_region()));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(contains(r.transcript, "\n Velm scPDSI recons read in:   1900  1905     6\n"))
      << r.transcript;
  const std::vector<std::string> all = lines_of(again.read_file("All_ALL.txt"));
  const std::vector<std::string> original = lines_of(series);
  ASSERT_EQ(all.size(), original.size());
  for (std::size_t i = 2; i < all.size(); ++i) EXPECT_EQ(all[i], original[i]);
  const std::vector<std::string> avg = lines_of(again.read_file("All_AVG.txt"));
  ASSERT_EQ(avg.size(), 7u);
  for (std::size_t i = 2; i < avg.size(); ++i) {
    EXPECT_EQ(avg[i].substr(0, 5), original[i].substr(0, 5)) << avg[i];
  }
}

// Runs gridclip on the two atlas files and expects the run to end early on its data (exit
// status 3) with the line " *** <message> ***".
void expect_refused(const std::string& xy, const std::string& recons, const std::string& message) {
  Session run;
  run.write_file("Dummy_XY_Coordinates.txt", xy);
  run.write_file("Dummy_Reconstructions.txt", recons);
  const harness::RunResult r = run.answer({""});
  EXPECT_EQ(r.exit_code, 3) << message;
  EXPECT_TRUE(contains(r.transcript, "\n *** " + message + " ***\n" + kPressReturn))
      << r.transcript;
}

// A row whose year does not follow the row before stops the run, naming the file, the line
// and the years (exit status 3: ended early on its data).
TEST(GridclipAtlas, YearThatDoesNotFollowStopsTheRun) {
  struct Case {
    std::string rows;
    std::string message;
  };
  const Case cases[] = {
      {" 1901   1.000\n 1901   2.000\n", "line 3: year 1901 found where 1902 or a later year was expected (after 1901)"},
      {" 1901   1.000\n 1902   2.000\n 1900   3.000\n",
       "line 4: year 1900 found where 1903 or a later year was expected (after 1902)"},
      {" 1901   1.000\n        2.000\n title\n 1000   3.000\n",
       "line 5: year 1000 found where 1903 or a later year was expected (after 1902)"},
  };
  for (const Case& c : cases) {
    expect_refused("1.0 2.0\n", "title\n" + c.rows, "Dummy_Reconstructions.txt, " + c.message);
  }
}

// Fault mended: a row with a blank year field after the year 99999 took the year 100000, and
// the region files wrote it as "*****" (exit 0). It stops the run naming the file and the line.
TEST(GridclipAtlas, BlankYearFieldBeyondTheWrittenYearsStopsTheRun) {
  expect_refused("1.0 2.0\n", "title\n99998   1.000\n99999   2.000\n        3.000\n",
                 "Dummy_Reconstructions.txt, line 4, year field: year 100000 lies beyond the "
                 "years -9999 to 99999 ***\n"
                 " *** a blank year field stands for the year after the line before ***\n"
                 " *** gridclip writes a year in five columns in its region files, which hold "
                 "the years -9999 to 99999");
}

// NaN and Inf read as numbers (an overflowing field reads as Inf): the run stops early on its
// data, naming the file, the line and the grid point.
TEST(GridclipAtlas, NonFiniteValueStopsTheRun) {
  struct Case {
    std::string row;
    std::string message;
  };
  const Case cases[] = {
      {" 1901   1.000     NaN", "line 3, grid point 2: NaN is not a finite number"},
      {" 1901    -Inf   1.000", "line 3, grid point 1: -Infinity is not a finite number"},
      {" 1901   1.000 1.00E39", "line 3, grid point 2: Infinity is not a finite number"},
  };
  for (const Case& c : cases) {
    expect_refused("1.0 2.0\n3.0 4.0\n", "title\n 1900   1.000   2.000\n" + c.row + "\n",
                   "Dummy_Reconstructions.txt, " + c.message);
  }
}

// Fault mended: a fill value of gridded products (1e30, 9.96921e36) passed as a value, and its
// square overflowed: nearly every line of the region average file held NaN or Infinity, with
// exit status 0. A value beyond the largest data magnitude is refused like NaN.
TEST(GridclipAtlas, FillValueStopsTheRun) {
  struct Case {
    std::string field;
    std::string value;
  };
  const Case cases[] = {
      {"  1.0E30", "1.0000E+30"},
      {"9.97E+36", "9.9700E+36"},
      {"-1.00E20", "-1.0000E+20"},
      {"    1E20", "1.0000E+17"},  // no point: an implied one before the last 3 digits
  };
  for (const Case& c : cases) {
    expect_refused(
        "1.0 2.0\n3.0 4.0\n", "title\n 1900   1.000   2.000\n 1901   1.000" + c.field + "\n",
        "Dummy_Reconstructions.txt, line 3, grid point 2: " + c.value +
            " is too large a value (largest magnitude 1.0E+15)");
  }
}

// Fault mended: a grid point whose longitude or latitude was NaN, an infinity or a fill value
// was taken: NaN was silently inside no box, and fill-value longitudes made the region's mean
// longitude Infinity in every region file, with exit status 0. Such a coordinate is refused
// like a value of the reconstructions.
TEST(GridclipAtlas, UnusableCoordinatesStopTheRun) {
  struct Case {
    std::string point;
    std::string message;
  };
  const Case cases[] = {
      {"3.0 NaN", "NaN is not a finite number"},
      {"-Inf 4.0", "-Infinity is not a finite number"},
      {"9.96921e36 4.0", "9.9692E+36 is too large a value (largest magnitude 1.0E+15)"},
      {"3.0 -1e20", "-1.0000E+20 is too large a value (largest magnitude 1.0E+15)"},
  };
  for (const Case& c : cases) {
    expect_refused("     LON      LAT\n1.0 2.0\n" + c.point + "\n",
                   "title\n 1900   1.000   2.000\n",
                   "Dummy_XY_Coordinates.txt, line 3, grid point 2: " + c.message);
  }
}

// Fault mended: a coordinates file with decimal commas between TABs read each point as other
// values (-10,00<TAB>36,00 as -10, 0). Such a cell, or an empty one, stops the run with the
// file, line and column.
TEST(GridclipAtlas, SpreadsheetCoordinateCellsStopTheRun) {
  const std::string recons = "title\n 1900   1.000   2.000\n";
  expect_refused("LON\tLAT\n1,0\t2,0\n3,0\t4,0\n", recons,
                 "Dummy_XY_Coordinates.txt, line 2, column 2: '1,0' has a decimal comma; write "
                 "numbers with a decimal point");
  expect_refused("LON\tLAT\n1.0\t2.0\n\t4.0\n", recons,
                 "Dummy_XY_Coordinates.txt, line 3, column 1: cell 1 is empty; every cell "
                 "between TABs must hold a value");
}

// Fault mended: a value field left blank, or beyond the end of a short row, read as 0.000, and
// the region's mean counted it (1.015 for a row whose 3 real points give 2.030). A blank field
// is the missing value; a line without anything on it is no row; the mean counts the real
// points only.
TEST(GridclipAtlas, BlankValueFieldsAreMissing) {
  Session run;
  run.write_file("Dummy_XY_Coordinates.txt", "1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n");
  run.write_file("Dummy_Reconstructions.txt",
                 "title\n"
                 " 1900   1.000   2.000   3.000   4.000   5.000   6.000\n"
                 " 1901   1.000   2.000   3.090\n"
                 "\n"
                 " 1902   1.000           3.000           5.000        \n"
                 " 1903   1.000   2.000   3.000   4.000   5.000   6.000\n");
  const harness::RunResult r = run.answer(whole_region());
  EXPECT_EQ(r.exit_code, 0) << r.transcript;
  EXPECT_TRUE(contains(r.transcript, "\n Velm scPDSI recons read in:   1900  1903     4\n"));
  const std::vector<std::string> all = lines_of(run.read_file("All_ALL.txt"));
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[3], " 1901   1.000   2.000   3.090 -99.999 -99.999 -99.999");
  EXPECT_EQ(all[4], " 1902   1.000 -99.999   3.000 -99.999   5.000 -99.999");
  const std::vector<std::string> avg = lines_of(run.read_file("All_AVG.txt"));
  ASSERT_EQ(avg.size(), 6u);
  EXPECT_EQ(avg[3].substr(0, 36), " 1901      3   2.030   1.045   0.604");
  EXPECT_EQ(avg[4].substr(0, 36), " 1902      3   3.000   2.000   1.155");
}

// Fault mended: an atlas the coordinates file does not fit was read as if it did. Points
// beyond the values of every line got 0.000 in every year and were averaged in; a
// reconstruction file without a year wrote region files of headers only; a latitude beyond a
// pole (longitude and latitude swapped) was taken; an empty coordinates file asked for boxes
// without end; a coordinates line with a typing error was skipped as a heading, and every
// later point took the values of the column after its own. Each stops the run at the start,
// before the first box.
TEST(GridclipAtlas, AtlasThatTheCoordinatesDoNotFitStopsTheRun) {
  const std::string xy3 = "     LON      LAT\n1.0 2.0\n3.0 4.0\n5.0 6.0\n";
  const std::string recons3 = "title\n 1900   1.000   2.000   3.000\n";
  struct Case {
    std::string xy;
    std::string recons;
    std::string message;
  };
  const Case cases[] = {
      {xy3, "title\n 1900   1.000   2.000\n 1901   1.000\n",
       "Dummy_Reconstructions.txt: its lines hold values for 2 grid points, the XY coordinate "
       "file has 3"},
      {xy3, "title\n YEAR       1       2       3\n",
       "Dummy_Reconstructions.txt: no line reads as a year of the atlas, the year in columns 1-5 "
       "and a value every 8 columns after it"},
      {"     LON      LAT\n1.0 2.0\n36.0 -110.25\n", recons3,
       "Dummy_XY_Coordinates.txt, line 3, grid point 2: latitude -110.25 is not within -90..90 "
       "***\n *** each line must begin with a longitude, then a latitude"},
      {"1.0 90.5\n", recons3,
       "Dummy_XY_Coordinates.txt, line 1, grid point 1: latitude 90.50 is not within -90..90 "
       "***\n *** each line must begin with a longitude, then a latitude"},
      {"", recons3,
       "Dummy_XY_Coordinates.txt: the coordinates file holds 0 points ***\n *** each line must "
       "begin with a longitude, then a latitude"},
      // A file of no point quotes its first line skipped, and says why it did not read.
      {"     LON      LAT\nSite1 1.0 2.0\n", recons3,
       "Dummy_XY_Coordinates.txt: the coordinates file holds 0 points ***\n *** "
       "Dummy_XY_Coordinates.txt, line 1: skipped '     LON      LAT': cannot read 'LON' as a "
       "real number (item 1) ***\n *** each line must begin with a longitude, then a latitude"},
      {"     LON      LAT\n1.0 2.0\n3.O 4.0\n5.0 6.0\n", recons3,
       "Dummy_Reconstructions.txt: every line holds values for 3 or more grid points, the XY "
       "coordinate file has 2"},
  };
  for (const Case& c : cases) expect_refused(c.xy, c.recons, c.message);
}

// A region's coordinate and series files form an atlas that gridclip reads again.
TEST(GridclipAtlas, RegionFilesReadBackAsAnAtlas) {
  Session run;
  TestAtlas a;
  a.points = {{-3.0, 10.0}, {0.0, 50.0}, {4.0, 12.0}};
  for (int k = 0; k < 5; ++k) a.rows.push_back({0.1 * k, 7.0, k == 2 ? -99.999 : -0.2 * k});
  run.install(a);
  ASSERT_EQ(run.answer(south_region("South", "n")).exit_code, 0);
  const std::string xy = run.read_file("South_XY.txt");
  const std::string series = run.read_file("South_ALL.txt");

  Session again;
  again.write_file("South_XY.txt", xy);
  again.write_file("South_ALL.txt", series);
  const harness::RunResult r =
      again.answer(after({"South_XY.txt", "South_ALL.txt"}, whole_region()));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(contains(r.transcript, " Grid points read in is:     2\n"));
  EXPECT_TRUE(contains(r.transcript, "\n Velm scPDSI recons read in:   1900  1904     5\n"));
  const std::vector<std::string> all = lines_of(again.read_file("All_ALL.txt"));
  const std::vector<std::string> original = lines_of(series);
  ASSERT_EQ(all.size(), original.size());
  // The same points: the same means after the region name.
  EXPECT_EQ(all[0].substr(all[0].size() - 16), original[0].substr(original[0].size() - 16));
  for (std::size_t i = 2; i < all.size(); ++i) EXPECT_EQ(all[i], original[i]);
}

// Records as long as a row of thousands of grid points; the last point's values arrive.
TEST(GridclipAtlas, LongRecordsOfThousandsOfGridPoints) {
  TestAtlas a;
  const int n = 6000;
  for (int i = 0; i < n; ++i) a.points.push_back({i == n - 1 ? 100.0 : 0.0, 0.0});
  for (int k = 0; k < 4; ++k) {
    std::vector<double> row(n, 1.0);
    row[n - 1] = 10.0 + k;
    a.rows.push_back(row);
  }
  Session run;
  run.install(a);
  std::vector<std::string_view> s = {"1", "-1", "101", "99"};
  for (std::string_view x : region_answers("Far", "n", "n", "5")) s.push_back(x);
  s.push_back("n");
  s.push_back("");
  const harness::RunResult r = run.answer(s);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(contains(r.transcript, " Grid points read in is:  6000\n"));
  EXPECT_EQ(run.read_file("Far_ALL.txt"),
            " Mean latitude and longitude of region:  Far    0.00  100.00\n"
            " YEAR    6000\n"
            " 1900  10.000\n 1901  11.000\n 1902  12.000\n 1903  13.000\n");
}

// Beyond 6000 grid points or 6000 years the run stops with a message instead of overrunning
// the atlas' capacity.
TEST(GridclipAtlas, AtlasBeyondItsCapacityStopsWithAMessage) {
  std::string xy;
  for (int i = 0; i < 6001; ++i) xy += "1.0 2.0\n";
  expect_refused(xy, "", "More than  6000 grid points in the XY coordinate file");
  char row[32];
  std::string recons = "title\n";
  for (int k = 0; k < 6001; ++k) {
    std::snprintf(row, sizeof row, "%5d   1.000\n", k + 1);
    recons += row;
  }
  const std::string years = "More than  6000 years in the drought reconstruction file";
  expect_refused("1.0 2.0\n", recons, years);
  // Years left out count too: two rows 6001 years apart.
  expect_refused("1.0 2.0\n", "title\n    1   1.000\n 6001   1.000\n", years);
}

// Fault mended: a read of the coordinates file that failed in the system (EIO of a failing disk,
// "Illegal seek" on a FIFO) was taken for a heading line and made again without end, the run
// spinning at full speed. A FIFO is refused at its open, saying that the program reads regular
// files only; a read that fails ends the run as a fatal I/O error (EIO here: the memory file of
// the reading process, whose first page is never mapped).
TEST(GridclipAtlas, AtlasFileThatCannotBeReadEndsTheRun) {
  const struct {
    const char* file;
    bool fifo;  // else the process's memory file
    std::string message;
  } cases[] = {
      {"Dummy_XY_Coordinates.txt", true,
       "OPEN on unit 10: cannot open 'Dummy_XY_Coordinates.txt': it is a FIFO, and the program "
       "reads regular files only"},
      {"Dummy_Reconstructions.txt", true,
       "OPEN on unit 10: cannot open 'Dummy_Reconstructions.txt': it is a FIFO, and the program "
       "reads regular files only"},
      {"Dummy_XY_Coordinates.txt", false,
       "READ on unit 10 (file 'Dummy_XY_Coordinates.txt', line 0): read failed on "
       "'Dummy_XY_Coordinates.txt': Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Session s;
    s.install(small_atlas());
    const std::filesystem::path path = s.dir() / c.file;
    std::filesystem::remove(path);
    if (c.fifo)
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    else
      std::filesystem::create_symlink("/proc/self/mem", path);
    const harness::RunResult r = s.answer({});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(contains(r.transcript, "\n *** Fatal I/O error in " + c.message + "\n"))
        << r.transcript;
  }
}

}  // namespace
