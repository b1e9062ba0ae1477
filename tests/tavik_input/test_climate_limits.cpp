// Monthly climate input at its limits and on faulty files and logs: capacities checked,
// datasets without header or data, empty intervals, end of input and of the answer log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "climate_fixture.h"

namespace tavik::test {
namespace {

using ClimateLimits = ClimateTest;

TEST_F(ClimateLimits, TooManyVariablesForMaxVarsEndsTheRun) {
  write_file("data.txt", climate_dataset("A", 1, 1901, 1905));
  ClimateSet r = read_set("3\n0\n1\n1\n00001111\n\n", false, 200, 3);
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_TRUE(r.has("\n    *** TOO MANY CLIMATE VARIABLES (MAX =     3) ***\n\n"));
  EXPECT_NE(read_file("listing.txt").find("*** TOO MANY CLIMATE VARIABLES (MAX =     3) ***"),
            std::string::npos);
}

// With 5000 datasets each has 12 slots of the climate work array: a 13-month mask is refused
// instead of writing into the next dataset's slots.
TEST_F(ClimateLimits, MaskWithMoreVariablesThanSlotsIsRefused) {
  write_file("data.txt", climate_dataset("A", 1, 1901, 1905));
  ClimateSet ok = read_set("3\n0\n5000\ny\n1\n111111111111\n\n", false);
  EXPECT_FALSE(ok.outcome.stopped) << ok.outcome.console;
  EXPECT_TRUE(ok.has("maximum number of climate variables per dataset is    12"));
  EXPECT_EQ(ok.record.n_vars, 12);

  ClimateSet r = read_set("3\n0\n5000\ny\n1\n1111111111111\n\n", false);
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_TRUE(r.has("*** TOO MANY CLIMATE VARIABLES (MAX =    12) ***"));
}

// The kept datasets together must fit the series matrix (each alone fits).
TEST_F(ClimateLimits, KeptVariablesBeyondMaxVarsAreRefused) {
  write_file("data.txt", climate_dataset("A", 1, 1901, 1905) + climate_dataset("B", 2, 1901, 1905));
  ClimateSet r = read_set("3\n0\n2\ny\n1\n00001111\n\n", false, 200, 5);
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_TRUE(r.has("*** TOO MANY CLIMATE VARIABLES (MAX =     5) ***"));
}

TEST_F(ClimateLimits, DatasetLongerThanTheWorkArrayIsRefused) {
  write_file("data.txt", climate_dataset("Two hundred years", 1, 1801, 2000));
  ClimateSet fits = read_set("3\n0\n1\n1\n00001\n\n", false);
  EXPECT_FALSE(fits.outcome.stopped) << fits.outcome.console;
  EXPECT_EQ(fits.record.n_years, 200);

  write_file("data.txt", climate_dataset("Too long", 1, 1800, 2000));
  ClimateSet r = read_set("3\n0\n1\n1\n00001\n\n", false);
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_TRUE(r.has("*** Climate dataset    1 is too long (> 200 years) ***"));
  // A two-year mask takes one year off: 201 monthly years fit.
  ClimateSet lagged = read_set("3\n0\n1\n1\n0000111100000000\n\n", false);
  EXPECT_FALSE(lagged.outcome.stopped) << lagged.outcome.console;
  EXPECT_EQ(lagged.record.n_years, 200);
}

// A common interval longer than the series matrix is refused, not written past its rows.
TEST_F(ClimateLimits, CommonIntervalLongerThanMaxYearsIsRefused) {
  write_file("data.txt", climate_dataset("A", 1, 1901, 1950));
  ClimateSet r = read_set("3\n0\n1\n1\n00001\n\n", false, 40);
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_TRUE(r.has("*** Common interval too long (>  40 years) ***"));
}

// A typed format reads any year its field holds: the year 2147483647 overflowed the year of the
// line after it, and -2000000000 and 2000000000 the span of the maximum coverage (undefined
// behaviour, caught by the sanitizers). Fault mended too: tavik writes years in four columns
// (its log, listing and result files), so a year from 10000 (or before -999) that a typed
// format or the five columns of a menu format hold was written as "****", and the log holding
// it could not be replayed. A year beyond -999 to 9999 ends the run naming the line, also when
// the format comes from a replayed log; the years up to the ends of the range are read.
TEST_F(ClimateLimits, YearsBeyondTheBoundAreRefusedNamingTheLine) {
  const auto line = [](long long year, int width) {
    std::string field = std::to_string(year);
    return std::string(static_cast<std::size_t>(width) - field.size(), ' ') + field +
           climate_line(0, std::vector<float>(12, 1.0f)).substr(4);
  };
  const std::string beyond =
      " lies beyond the years -999 to 9999 ***\n*** tavik writes a year in four columns (in its "
      "answer log, its listing and its result files), which hold the years -999 to 9999 ***";
  const struct {
    const char* what;
    std::string data;
    std::string answers;
    std::string message;
  } cases[] = {
      {"2147483647", "Header\n" + line(2147483647, 10) + line(2147483647, 10),
       "3\n0\n1\n5\n(i10,12f5.1)\n1\n\n", "line 2, climate dataset 1: year 2147483647"},
      {"-2000000000 and 2000000000", "A\n" + line(-2000000000, 11) + "B\n" + line(2000000000, 11),
       "3\n0\n2\ny\n5\n(i11,12f5.1)\n1\n\n", "line 2, climate dataset 1: year -2000000000"},
      {"after 9999, typed format", "A\n" + line(9999, 6) + line(10000, 6),
       "3\n0\n1\n5\n(i6,12f5.1)\n1\n\n", "line 3, climate dataset 1: year 10000"},
      {"after 9999, menu format 4", "A\n" + line(10000, 5).insert(5, "  "), "3\n0\n1\n4\n1\n\n",
       "line 2, climate dataset 1: year 10000"},
      {"before -999, menu format 4", "A\n" + line(-1000, 5).insert(5, "  "), "3\n0\n1\n4\n1\n\n",
       "line 2, climate dataset 1: year -1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("data.txt", c.data);
    expect_read_refused(c.answers, "*** data.txt, " + c.message + beyond);
  }

  // The ends of the range are years.
  for (const int first : {9998, -999}) {
    write_file("data.txt", "A\n" + line(first, 5) + line(first + 1, 5));
    ClimateSet ends = read_set("3\n0\n1\n5\n(i5,12f5.1)\n1\n\n", false);
    EXPECT_FALSE(ends.outcome.stopped || ends.outcome.fatal) << ends.outcome.console;
    EXPECT_EQ(ends.record.first_year, first);
    EXPECT_EQ(ends.record.n_years, 2);
  }

  // The typed format replayed from a log, on a file whose year lies beyond.
  write_file("data.txt", "A\n" + line(1901, 11) + line(1902, 11));
  round_trip("3\n0\n1\n5\n(i11,12f5.1)\n1\n\n");
  write_file("data.txt", "A\n" + line(9999, 11) + line(10000, 11));
  ClimateSet replayed = read_set("", true);
  EXPECT_TRUE(replayed.outcome.stopped && replayed.outcome.stop_kind == textio::StopKind::Failed);
  EXPECT_TRUE(
      replayed.has("*** data.txt, line 3, climate dataset 1: year 10000 lies beyond the "
                   "years -999 to 9999 ***"))
      << replayed.outcome.console;
}

// Datasets are counted by their first header line: one without would take the place of the
// dataset before it.
TEST_F(ClimateLimits, DatasetWithoutHeaderLineIsRefused) {
  write_file("data.txt", climate_dataset("x", 1, 1901, 1905).substr(2));
  ClimateSet r = read_set("3\n0\n1\n1\n00001\n\n", false);
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_TRUE(r.has("*** Climate dataset    1 has no header line ***"));
  // The line after the first dataset's data does not read under its format but reads under
  // the second dataset's.
  write_file("data.txt", climate_dataset("A", 1, 1901, 1905) + " 1901XX" +
                             climate_line(0, std::vector<float>(12, 1.0f)).substr(4));
  ClimateSet second = read_set("3\n0\n2\nn\n1\n00001\n4\n00001\n\n", false);
  EXPECT_TRUE(second.outcome.stopped);
  EXPECT_TRUE(second.has("*** Climate dataset    2 has no header line ***"));
}

TEST_F(ClimateLimits, TrailingHeaderWithoutDataIsNoDataset) {
  write_file("data.txt", climate_dataset("A", 1, 1901, 1905) + "Lonely header\n");
  ClimateSet r = round_trip("3\n0\n2\ny\n1\n00001\n\n");
  EXPECT_EQ(r.record.n_climate_datasets, 1);
  EXPECT_TRUE(r.has(" Number of climate data sets read:      1\n"));
  EXPECT_FALSE(r.has("has been skipped"));
  EXPECT_TRUE(r.has(" Maximum coverage: 1901 1905    5 years\n"));
}

// No data line at all: nothing to keep, and no interval to change.
TEST_F(ClimateLimits, NoDataLineEndsTheRunWithoutAskingTheInterval) {
  write_file("data.txt", "Only a header\nand another\n");
  for (bool replay : {false, true}) {
    SCOPED_TRACE(replay);
    ClimateSet r = read_set("3\n0\n1\n1\n00001\n", replay);
    EXPECT_TRUE(r.outcome.stopped);
    EXPECT_FALSE(r.outcome.fatal) << r.outcome.fatal_message;
    EXPECT_TRUE(r.has(" Maximum coverage: 9999-9999*****"));
    EXPECT_TRUE(r.has(" Common interval:  **** 999919999 years"));
    EXPECT_FALSE(r.has("Change the common interval"));
    EXPECT_TRUE(r.has(at(" Number of datasets retained:", 43, "  0")));
  }
}

// Datasets that do not overlap leave an empty common interval: none is kept (instead of a set
// with a negative number of years).
TEST_F(ClimateLimits, NonOverlappingDatasetsLeaveNothingToKeep) {
  write_file("data.txt", climate_dataset("A", 1, 1901, 1920) + climate_dataset("B", 2, 1931, 1950));
  ClimateSet r = read_set("3\n0\n2\ny\n1\n00001\nN\n", false);
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_TRUE(r.has(" Common interval:  1931 1920  -10 years\n"));
  EXPECT_TRUE(r.has(" Climate record # 1 has been skipped\n"));
  EXPECT_TRUE(r.has(" Climate record # 2 has been skipped\n"));
  EXPECT_TRUE(r.has(at(" Number of datasets retained:", 43, "  0")));
}

// A dataset with fewer monthly years than the mask spans yields no values: it is left out of
// the interval and skipped.
TEST_F(ClimateLimits, DatasetShorterThanTheMaskIsSkipped) {
  write_file("data.txt", climate_dataset("Short", 1, 1901, 1902) +
                             climate_dataset("Long", 2, 1901, 1950));
  ClimateSet r = round_trip("3\n0\n2\ny\n1\n0000111100000000000000000\n\n");
  EXPECT_TRUE(r.has(" Maximum coverage: 1903 1950   48 years\n"));
  EXPECT_TRUE(r.has(" Climate record # 1 has been skipped\n Short\n"));
  EXPECT_EQ(r.record.n_climate_datasets, 1);
  EXPECT_EQ(r.label(0), "Long");
  EXPECT_EQ(r.record.first_year, 1903);
}

TEST_F(ClimateLimits, AllMissingVariableIsLeftAndReported) {
  std::string data = "All May missing\n";
  for (int y = 1901; y <= 1905; ++y) {
    std::vector<float> v(12, 1.0f);
    v[4] = -99.9f;
    data += climate_line(y, v);
  }
  write_file("data.txt", data);
  ClimateSet r = round_trip("3\n0\n1\n1\n000011\n\n");
  EXPECT_EQ(r.column(0), std::vector<float>(5, -99.9f));
  EXPECT_EQ(r.column(1), std::vector<float>(5, 1.0f));
  EXPECT_TRUE(r.has("*** Var   1: every value is missing ***"));
}

// A replayed dataset count outside 1 to 5000 (an edited log) would leave no slots.
TEST_F(ClimateLimits, ReplayedDatasetCountOutsideTheRangeIsRefused) {
  write_file("data.txt", climate_dataset("A", 1, 1901, 1905));
  ClimateSet a = read_set("3\n0\n1\n1\n00001\n\n", false);
  ASSERT_FALSE(a.outcome.stopped);
  std::vector<std::string> log = lines_of(read_file("log.txt"));
  for (const std::string count : {"   0", "5001", "  -1"}) {
    SCOPED_TRACE(count);
    log[3] = at(" Number of climate datasets", 35, count);
    std::string edited;
    for (const std::string& l : log) edited += l + "\n";
    write_file("edited.txt", edited);
    ClimateSet r = read_set("", true, 200, 3301, "edited.txt");
    EXPECT_TRUE(r.outcome.stopped);
    EXPECT_FALSE(r.outcome.fatal);
    EXPECT_TRUE(r.has("*** Number of climate datasets in the answer log is not 1 to 5000 ***"));
  }
}

TEST_F(ClimateLimits, EndOfInputAndOfTheLogAreFatal) {
  write_file("data.txt", climate_dataset("A", 1, 1901, 1910));
  // Console input ends at each question of the dialogue in turn: never a loop.
  const std::vector<std::string> inputs{
      "3\n0\n",                    // dataset count
      "3\n0\n2\n",                 // same format
      "3\n0\n1\n",                 // format
      "3\n0\n1\n5\n",              // typed format
      "3\n0\n1\n1\n",              // mask
      "3\n0\n1\n1\nh\n",           // help pager
      "3\n0\n1\n1\n00001\n",       // change the interval
      "3\n0\n1\n1\n00001\nY\n",    // new first year
      "3\n0\n1\n1\n00001\nY\n\n",  // new first year after a blank line
      "3\n0\n1\n1\n00001\nY\n1905\n",  // new last year
  };
  for (const std::string& in : inputs) {
    SCOPED_TRACE(in);
    ClimateSet r = read_set(in, false);
    EXPECT_TRUE(r.outcome.fatal);
  }
  // A log that ends at the mask, and a log whose mask line is missing.
  ClimateSet full = read_set("3\n0\n1\n1\n00001\n\n", false);
  ASSERT_FALSE(full.outcome.fatal);
  const std::vector<std::string> log = lines_of(read_file("log.txt"));
  for (std::size_t keep : {std::size_t{8}, std::size_t{9}}) {
    std::string cut;
    for (std::size_t i = 0; i < keep; ++i) cut += log[i] + "\n";
    write_file("cut.txt", cut);
    ClimateSet r = read_set("", true, 200, 3301, "cut.txt");
    EXPECT_TRUE(r.outcome.fatal) << keep;
  }
}

}  // namespace
}  // namespace tavik::test
