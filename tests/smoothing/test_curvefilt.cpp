// curvefilt program tests: the dialogue, the filter listing (series, spline, residuals and
// mean per year), trimming, normalising, and the faults of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "program_run.h"
#include "smoothing/full_range.h"
#include "x_display.h"

namespace {

#include "spline_reference.inc"

using smoothing_test::asked;
using smoothing_test::contains;
using smoothing_test::kPressReturn;
using smoothing_test::lines_of;

struct Curvefilt : smoothing_test::Session {
  Curvefilt() : Session(CURVEFILT_PATH) {}
};

// One listing row: year and four values, as written with (i5,4f12.3).
struct Row {
  int year;
  double unfilt, spline, resid, mean;
};
std::vector<Row> rows_of(const std::vector<std::string>& lines, std::size_t first,
                         std::size_t count) {
  std::vector<Row> rows;
  for (std::size_t i = first; i < first + count; ++i) {
    Row r{};
    EXPECT_EQ(std::sscanf(lines.at(i).c_str(), "%d %lf %lf %lf %lf", &r.year, &r.unfilt, &r.spline,
                          &r.resid, &r.mean),
              5)
        << lines.at(i);
    rows.push_back(r);
  }
  return rows;
}

const std::string kHeading = " year      unfilt      spline      resids        mean";

// A table of the reference series "ring_widths_50" (years 1701..1750) beside a short series
// missing in its first two and last years.
std::string reference_table(const SplineReferenceCase& c) {
  std::string s = "year Widths Short\n";
  for (std::size_t i = 0; i < c.y.size(); ++i) {
    char cell[64];
    std::snprintf(cell, sizeof cell, "%zu %.10g", 1701 + i, static_cast<double>(c.y[i]));
    std::string shortcell = (i < 2 || i + 1 == c.y.size()) ? "-999" : std::to_string(i % 5);
    s += std::string(cell) + " " + shortcell + "\n";
  }
  return s;
}

TEST(CurvefiltProgram, WholeRunListsSeriesSplineResidualsAndMean) {
  Curvefilt run;
  const SplineReferenceCase& ref = kSplineReference[1];  // 50 values, period 10
  run.write_file("widths.txt", reference_table(ref));
  const harness::RunResult r =
      run.answer({"widths.txt", "filtered.txt", "3", "-999", "10", "N", "n", "1", "2", ""});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.transcript, "\n" + asked("Enter the input file (/ to exit)", "widths.txt") +
                              asked("Enter the output file", "filtered.txt") +
                              asked("Enter number of columns including years", "3") +
                              asked("Enter missing value flag, e.g., -999.00", "-999") + "\n" +
                              asked("Enter the 50% frequency response cutoff", "10") +
                              asked("Normalize the input data first? y/n", "N") +
                              asked("Maximum x-axis range for all plots? y/n", "n") +
                              asked("What column to start? Range 1 -    2", "1") +
                              asked("What column to end?   Range 1 -    2", "2") + kPressReturn);

  const std::vector<std::string> lines = lines_of(run.read_file("filtered.txt"));
  ASSERT_EQ(lines.size(), 3u + 50u + 3u + 47u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " Input series is: Widths              ");
  EXPECT_EQ(lines[2], kHeading);
  double mean = 0.0;
  for (float v : ref.y) mean += v;
  mean /= 50.0;
  const std::vector<Row> rows = rows_of(lines, 3, 50);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].year, 1701 + static_cast<int>(i));
    EXPECT_NEAR(rows[i].unfilt, ref.y[i], 0.0005001);
    EXPECT_NEAR(rows[i].spline, ref.smooth[i], 0.0005001);
    EXPECT_NEAR(rows[i].resid, ref.y[i] - ref.smooth[i], 0.0005001);
    EXPECT_NEAR(rows[i].mean, mean, 0.0005001);
  }
  // The short series: missing in its first two years and its last one.
  EXPECT_EQ(lines[53], "");
  EXPECT_EQ(lines[54], " Input series is: Short               ");
  const std::vector<Row> short_rows = rows_of(lines, 56, 47);
  EXPECT_EQ(short_rows.front().year, 1703);
  EXPECT_EQ(short_rows.back().year, 1749);
  EXPECT_EQ(short_rows.front().unfilt, 2.0);
}

// "/" in column 1 ends the run whatever follows it: also a path longer than the 80 characters
// of a name (once refused as too long and asked again).
TEST(CurvefiltProgram, SlashEndsTheRunBeforeAnyFileIsOpened) {
  for (const std::string& name : {std::string("/"), "/" + std::string(90, 'p')}) {
    Curvefilt run;
    const harness::RunResult r = run.answer({name, ""});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.transcript, "\n" + asked("Enter the input file (/ to exit)", name) + kPressReturn);
  }
}

TEST(CurvefiltProgram, ColumnsOutsideTheirRangeAreAskedAgain) {
  Curvefilt run;
  run.write_file("t.txt", "year A B C\n1 1 2 3\n2 2 3 4\n3 3 5 5\n4 4 1 6\n5 5 9 7\n");
  const harness::RunResult r =
      run.answer({"t.txt", "o.txt", "4", "-999", "5", "n", "x", "0", "4", "2", "1", "4", "3", ""});
  EXPECT_EQ(r.exit_code, 0);
  const std::string start = "What column to start? Range 1 -    3";
  const std::string end = "What column to end?   Range 1 -    3";
  EXPECT_TRUE(contains(r.transcript, asked(start, "0") + asked(start, "4") + asked(start, "2") +
                                         asked(end, "1") + asked(end, "4") + asked(end, "3") +
                                         kPressReturn))
      << r.transcript;
  const std::string listing = run.read_file("o.txt");
  EXPECT_FALSE(contains(listing, "Input series is: A "));
  EXPECT_TRUE(contains(listing, "Input series is: B "));
  EXPECT_TRUE(contains(listing, "Input series is: C "));
}

// A file name longer than its 80 characters is refused and asked again, the input and the output
// name alike; the file of the cut name (once read or replaced in place of the one typed) is
// left alone.
TEST(CurvefiltProgram, FileNamesLongerThanTheirBufferAreAskedAgain) {
  const std::string cut = std::string(76, 'c') + ".txt";
  const std::string message =
      "\n *** The answer is too long: it may have at most 80 characters ***\n";
  const std::string table = "year A B\n1 1 2\n2 2 3\n3 3 5\n4 4 1\n5 5 9\n";
  for (const bool input : {true, false}) {
    Curvefilt run;
    run.write_file("t.txt", table);
    run.write_file(cut, "year Other\n1 7\n");
    const std::string typed = cut + "x";
    const harness::RunResult r =
        input ? run.answer({typed, "t.txt", "o.txt", "3", "-999", "5", "n", "n", "1", "2", ""})
              : run.answer({"t.txt", typed, "o.txt", "3", "-999", "5", "n", "n", "1", "2", ""});
    EXPECT_EQ(r.exit_code, 0) << r.transcript;
    const std::string in_q = "Enter the input file (/ to exit)";
    const std::string out_q = "Enter the output file";
    const std::string expected =
        input ? "\n" + asked(in_q, typed) + message + "\n" + asked(in_q, "t.txt") +
                    asked(out_q, "o.txt")
              : "\n" + asked(in_q, "t.txt") + asked(out_q, typed) + message + asked(out_q, "o.txt");
    EXPECT_TRUE(
        contains(r.transcript, expected + asked("Enter number of columns including years", "3")))
        << r.transcript;
    EXPECT_TRUE(contains(run.read_file("o.txt"), "Input series is: B "));
    EXPECT_EQ(run.read_file(cut), "year Other\n1 7\n");
  }
}

TEST(CurvefiltProgram, NormalisedSeriesAreStandardScoresAboutAZeroMean) {
  Curvefilt run;
  // A: 1, 2, missing, 3, 4 (mean 2.5, sd 1.2909944); the missing year becomes 0.
  run.write_file("t.txt", "year A\n1 1\n2 2\n3 -999\n4 3\n5 4\n");
  const harness::RunResult r =
      run.answer({"t.txt", "o.txt", "2", "-999", "5", "y", "n", "1", "1", ""});
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> lines = lines_of(run.read_file("o.txt"));
  ASSERT_EQ(lines.size(), 8u);
  const std::vector<Row> rows = rows_of(lines, 3, 5);
  const double expected[] = {-1.162, -0.387, 0.0, 0.387, 1.162};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(rows[i].unfilt, expected[i]);
    EXPECT_EQ(rows[i].mean, 0.0);
  }
}

TEST(CurvefiltProgram, RawSeriesTakeTheirMeanForMissingValues) {
  Curvefilt run;
  run.write_file("t.txt", "year A\n1 1\n2 2\n3 -999\n4 3\n5 4\n");
  const harness::RunResult r =
      run.answer({"t.txt", "o.txt", "2", "-999", "5", "n", "n", "1", "1", ""});
  const std::vector<Row> rows = rows_of(lines_of(run.read_file("o.txt")), 3, 5);
  EXPECT_EQ(rows[2].unfilt, 2.5);
  for (const Row& row : rows) EXPECT_EQ(row.mean, 2.5);
}

// Any answer but y or n to the normalise question (a blank, another letter) is taken as "n":
// the missing value flag never enters the spline (it once ran through -999, listed as data).
TEST(CurvefiltProgram, NormaliseAnswersOtherThanYesOrNoAreTakenAsNo) {
  const std::string table = "year A\n1 1\n2 2\n3 -999\n4 3\n5 4\n";
  Curvefilt direct;
  direct.write_file("t.txt", table);
  ASSERT_EQ(direct.answer({"t.txt", "o.txt", "2", "-999", "5", "n", "", "1", "1", ""}).exit_code,
            0);
  const std::string listing = direct.read_file("o.txt");
  EXPECT_EQ(rows_of(lines_of(listing), 3, 5)[2].unfilt, 2.5);
  for (const std::string answer : {"", "x", "N"}) {
    Curvefilt run;
    run.write_file("t.txt", table);
    const harness::RunResult r =
        run.answer({"t.txt", "o.txt", "2", "-999", "5", answer, "", "1", "1", ""});
    EXPECT_EQ(r.exit_code, 0) << answer;
    EXPECT_TRUE(contains(r.transcript, asked("Normalize the input data first? y/n", answer) +
                                           asked("Maximum x-axis range for all plots? y/n", "")))
        << r.transcript;
    EXPECT_EQ(run.read_file("o.txt"), listing) << answer;
  }
}

// A constant series has no spread: standard scores of 0 instead of not-a-number, and a plot
// whose zero-width range PLplot would refuse. B, a single value, is too short to smooth.
TEST(CurvefiltProgram, ConstantSeriesNormalisesToZerosAndPlots) {
  Curvefilt run;
  run.write_file("t.txt", "year A B\n1 7 -999\n2 7 -999\n3 7 5\n4 7 -999\n5 7 -999\n");
  const harness::RunResult r =
      run.answer({"t.txt", "o.txt", "3", "-999", "5", "y", "n", "1", "2", ""});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(contains(r.transcript, "PLPLOT")) << r.transcript;
  const std::string listing = run.read_file("o.txt");
  EXPECT_FALSE(contains(listing, "NaN"));
  EXPECT_FALSE(contains(listing, "*"));
  const std::vector<std::string> lines = lines_of(listing);
  ASSERT_EQ(lines.size(), 8u);
  for (const Row& row : rows_of(lines, 3, 5)) EXPECT_EQ(row.unfilt, 0.0);
}

// A series of fewer than 4 years (after its missing ends are dropped) is too short for the
// spline: it is left out of the listing and the plots with a console message, and the spline's
// too-short code is never listed as data (it once was: -9998.000, residual 9999.000). A run in
// which no series could be smoothed ends early (status 3).
TEST(CurvefiltProgram, SeriesTooShortToSmoothAreLeftOutWithAMessage) {
  // A: 6 years; B: 3; C: 1; D: none; E: 4, with a missing year inside.
  const std::string table =
      "year A B C D E\n"
      "1 1 -999 -999 -999 -999\n"
      "2 2 2 -999 -999 1\n"
      "3 4 3 5 -999 -999\n"
      "4 3 4 -999 -999 2\n"
      "5 5 -999 -999 -999 4\n"
      "6 6 -999 -999 -999 -999\n";
  const auto left_out = [](const std::string& series, int years) {
    return "\n *** " + series + ": " + std::to_string(years) +
           " years, too few to smooth (at least 4): left out ***\n";
  };
  for (const char* full_range : {"n", "y"}) {
    Curvefilt run;
    run.write_file("t.txt", table);
    const harness::RunResult r =
        run.answer({"t.txt", "o.txt", "6", "-999", "5", "n", full_range, "1", "5", ""});
    EXPECT_EQ(r.exit_code, 0) << r.transcript;
    EXPECT_TRUE(contains(r.transcript, asked("What column to end?   Range 1 -    5", "5") +
                                           left_out("series 2 (B)", 3) +
                                           left_out("series 3 (C)", 1) +
                                           left_out("series 4 (D)", 0) + kPressReturn))
        << r.transcript;
    const std::string listing = run.read_file("o.txt");
    EXPECT_TRUE(contains(listing, "Input series is: A "));
    EXPECT_TRUE(contains(listing, "Input series is: E "));
    EXPECT_EQ(lines_of(listing).size(), 2u * 3u + 6u + 4u) << listing;
    EXPECT_FALSE(contains(listing, "999")) << listing;
  }
  Curvefilt none;
  none.write_file("t.txt", table);
  const harness::RunResult r =
      none.answer({"t.txt", "o.txt", "6", "-999", "5", "n", "n", "2", "3", ""});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_TRUE(contains(r.transcript, left_out("series 3 (C)", 1) +
                                         "\n *** no series could be smoothed ***\n" + kPressReturn))
      << r.transcript;
  EXPECT_EQ(none.read_file("o.txt"), "");
}

TEST(CurvefiltProgram, FaultsOfTheRunAreFatal) {
  struct Case {
    const char* what;
    std::initializer_list<std::string_view> answers;
    std::string message_part;
  };
  const Case cases[] = {
      {"missing input file", {"nosuch.txt", ""}, "nosuch.txt"},
      {"period that is not a number", {"t.txt", "o.txt", "2", "-999", "ten", ""}, "READ"},
      {"end of console input", {"t.txt", "o.txt", "2", "-999", "5", "n"}, "READ"},
  };
  for (const Case& c : cases) {
    Curvefilt run;
    run.write_file("t.txt", "year A\n1 1\n2 2\n3 4\n4 4\n");
    const harness::RunResult r = run.answer(c.answers);
    EXPECT_NE(r.exit_code, 0) << c.what;
    EXPECT_FALSE(r.timed_out) << c.what;
    EXPECT_TRUE(contains(r.transcript, c.message_part)) << c.what << "\n" << r.transcript;
  }
}

// A period of 0 or below has no spline (0 listed -9999.000 and 9999.888, a negative period
// acted as its positive value): it is asked again, and the run goes on as with the next answer.
TEST(CurvefiltProgram, PeriodsOfZeroOrBelowAreAskedAgain) {
  const std::string table = "year A\n1 1\n2 2\n3 4\n4 4\n5 7\n6 5\n";
  Curvefilt refused, direct;
  refused.write_file("t.txt", table);
  direct.write_file("t.txt", table);
  const harness::RunResult r =
      refused.answer({"t.txt", "o.txt", "2", "-999", "0", "-5", "5", "n", "n", "1", "1", ""});
  ASSERT_EQ(direct.answer({"t.txt", "o.txt", "2", "-999", "5", "n", "n", "1", "1", ""}).exit_code,
            0);
  EXPECT_EQ(r.exit_code, 0);
  const std::string cutoff = "Enter the 50% frequency response cutoff";
  EXPECT_TRUE(contains(r.transcript, "\n" + asked(cutoff, "0") + "\n" + asked(cutoff, "-5") +
                                         "\n" + asked(cutoff, "5") +
                                         asked("Normalize the input data first? y/n", "n")))
      << r.transcript;
  EXPECT_EQ(refused.read_file("o.txt"), direct.read_file("o.txt"));
}

// A table the program cannot read right ends the run early on its data (exit status 3) with a
// message that names the file and the line; the listing holds nothing: NaN or Inf, a fill
// value too large for the arithmetic (1e30 was listed as rows of asterisks), a year left out
// (the later values were listed under the year before theirs), a year beyond the listing's
// five columns (100000 was listed as "*****"). Its text shows what the line holds: a value
// in quotes (a statistics language's row names) with its quotes (it once showed '1', a
// number), a "/" that ends a line of names separated by blanks, one name as one.
TEST(CurvefiltProgram, UnusableTableStopsTheRunBeforeAnyListing) {
  struct Case {
    std::string table;
    std::string message;
  };
  const Case cases[] = {
      {"year A B\n1 1 2\n2 2 3\n3 4 NaN\n4 4 5\n",
       " *** t.txt, line 4, series 2 (B): NaN is not a finite number ***\n"},
      {"year A B\n1 1 2\n2 2 3\n3 4 1e30\n4 4 5\n",
       " *** t.txt, line 4, series 2 (B): 1.0000E+30 is too large a value (largest magnitude "
       "1.0E+15) ***\n"},
      {"year A B\n1 1 2\n2 2 3\n4 4 4\n5 4 5\n",
       " *** t.txt, line 4: year 4 found where 3 was expected (after 2) ***\n"
       " *** the table needs one line a year, in increasing order, each with 3 numbers ***\n"},
      {"year A B\n99998 1 2\n99999 2 3\n100000 4 4\n100001 4 5\n",
       " *** t.txt, line 4, year column: year 100000 lies beyond the years -9999 to 99999 ***\n"
       " *** curvestab and curvefilt take the years -9999 to 99999: curvefilt writes a year in "
       "five columns in its listing ***\n"},
      {"\"\",\"year\",\"A\"\n\"1\",1901,2\n\"2\",1902,3\n",
       " *** t.txt, line 2: cannot read \"1\" as a real number (item 1) ***\n"},
      {"year Oak/N B\n1 1 2\n2 2 3\n",
       " *** t.txt, line 1: the line holds 2 names where 3 names are expected, one for each "
       "column; the '/' in column 9 ends the names: in a line of names separated by blanks a "
       "name holds no '/' ***\n"},
      {"year;A;B\n1;1;2\n",
       " *** t.txt, line 1: the line holds 1 name where 3 names are expected, one for each "
       "column ***\n"},
  };
  for (const Case& c : cases) {
    Curvefilt run;
    run.write_file("t.txt", c.table);
    const harness::RunResult r = run.answer({"t.txt", "o.txt", "3", "-999", ""});
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_TRUE(contains(r.transcript, asked("Enter missing value flag, e.g., -999.00", "-999") +
                                           "\n" + c.message + kPressReturn))
        << r.transcript;
    EXPECT_EQ(run.read_file("o.txt"), "");
  }
}

// Fault mended: a spreadsheet table whose 1902 row ends in an empty cell took the year 1903 as
// that value and wrote series a a year early from 1903 on; decimal commas read as 1.000. The
// empty cell is now a missing value (the listing is the one of the table with the flag written
// out) and a decimal comma stops the run naming the file, line and column.
TEST(CurvefiltProgram, SpreadsheetTableEmptyCellIsMissingDecimalCommaStops) {
  Curvefilt flagged;
  flagged.write_file("t.txt",
                     "year\ta\tb\n1901\t1.5\t2.5\n1902\t1.6\t-999\n1903\t1.7\t2.7\n"
                     "1904\t1.8\t2.8\n1905\t1.9\t2.9\n1906\t2.0\t3.0\n");
  ASSERT_EQ(flagged.answer({"t.txt", "o.txt", "3", "-999", "5", "n", "n", "1", "2", ""}).exit_code,
            0);
  Curvefilt run;
  run.write_file("t.txt",
                 "year\ta\tb\n1901\t1.5\t2.5\n1902\t1.6\t\n1903\t1.7\t2.7\n"
                 "1904\t1.8\t2.8\n1905\t1.9\t2.9\n1906\t2.0\t3.0\n");
  const harness::RunResult r =
      run.answer({"t.txt", "o.txt", "3", "-999", "5", "n", "n", "1", "2", ""});
  EXPECT_EQ(r.exit_code, 0) << r.transcript;
  EXPECT_EQ(run.read_file("o.txt"), flagged.read_file("o.txt"));

  Curvefilt comma;
  comma.write_file("t.txt", "year\ta\n1901\t1,5\n1902\t1,6\n1903\t1,7\n");
  const harness::RunResult c = comma.answer({"t.txt", "o.txt", "2", "-999", ""});
  EXPECT_EQ(c.exit_code, 3);
  EXPECT_TRUE(contains(c.transcript,
                       "\n *** t.txt, line 2, column 7: '1,5' has a decimal comma; write numbers "
                       "with a decimal point ***\n" +
                           kPressReturn))
      << c.transcript;
}

TEST(CurvefiltFullRange, TrimmedYearsShowTheMeanBeforeAndZeroAfter) {
  const std::vector<float> data = {4, 6}, ys = {4.5, 5.5};
  const smoothing::FullRangeVectors v = smoothing::full_range_vectors(data, ys, 2, 2, 5, 5.0f);
  EXPECT_EQ(v.series, (std::vector<float>{5, 5, 4, 6, 0}));
  EXPECT_EQ(v.spline, (std::vector<float>{5, 5, 4.5, 5.5, 0}));
  EXPECT_EQ(v.mean, (std::vector<float>{5, 5, 5, 5, 5}));
}

// A display that cannot be opened (a stale forwarded display) or whose server accepts the
// connection and never answers (a stopped server): one message names it, the plots go to no
// device, and the run and its filter listing are as without a display.
void expect_run_and_listing_whole(const std::string& display, const std::string& what) {
  const SplineReferenceCase& ref = kSplineReference[1];
  const auto run_with = [&](const std::string& value) {
    Curvefilt run;
    run.write_file("widths.txt", reference_table(ref));
    const harness::RunResult r = run.run("widths.txt\nfiltered.txt\n3\n-999\n10\nN\nn\n1\n2\n\n",
                                         std::chrono::seconds(30), {{"DISPLAY", value}});
    EXPECT_EQ(r.exit_code, 0) << value << "\n" << r.transcript;
    return std::make_pair(r.transcript, run.read_file("filtered.txt"));
  };
  const auto [reference_transcript, reference_listing] = run_with("");
  const auto [transcript, listing] = run_with(display);
  EXPECT_EQ(listing, reference_listing) << display;
  const std::string message = "\n *** The X display \"" + display + "\" named by DISPLAY " + what +
                              ": the plots are not shown ***\n";
  EXPECT_EQ(transcript.find(message), transcript.rfind(message)) << display;
  std::string without = transcript;
  const std::size_t at = without.find(message);
  ASSERT_NE(at, std::string::npos) << transcript;
  without.erase(at, message.size());
  EXPECT_EQ(without, reference_transcript) << display;
}

TEST(CurvefiltProgram, DisplayThatCannotBeOpenedLeavesTheRunAndListingWhole) {
  expect_run_and_listing_whole(x_display::absent_display(), "cannot be opened");
}

TEST(CurvefiltProgram, DisplayWhoseServerDoesNotAnswerLeavesTheRunAndListingWhole) {
  x_display::XServer server;
  if (!server.running()) {
    GTEST_SKIP() << "Xvfb is missing or does not start: a stopped X server needs it";
  }
  server.stop();
  expect_run_and_listing_whole(server.name(), "does not answer");
}

}  // namespace
