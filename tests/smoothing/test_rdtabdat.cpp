// rdtabdat and the trimming of packed series: the reading rules of the series table, the
// years and counts of each series, and the limits of the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "console_capture.h"
#include "smoothing/rdtabdat.h"
#include "smoothing/trim.h"
#include "textio/io.h"

namespace {

namespace fs = std::filesystem;
using smoothing::SeriesTable;
using smoothing_test::ConsoleCapture;

constexpr int kUnit = 14;
constexpr float kMissing = -999.0f;

// A series table in a fresh temporary folder, read by rdtabdat with the given answers.
class Rdtabdat : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("rdtabdat_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  SeriesTable read(const std::string& contents, const std::string& answers,
                   std::int32_t max_rows = smoothing::kTableMaxRows,
                   std::int32_t max_cols = smoothing::kCurvefiltMaxColumns) {
    const fs::path file = dir_ / "table.txt";
    std::ofstream(file) << contents;
    ConsoleCapture console(answers);
    SeriesTable table;
    textio::open(kUnit, file.string(), textio::OpenStatus::Old);
    try {
      smoothing::rdtabdat(kUnit, "table.txt", max_rows, max_cols, table);
    } catch (...) {
      transcript_ = console.output();
      throw;
    }
    transcript_ = console.output();
    return table;
  }

  // Series k's packed values, rows 0..count-1.
  static std::vector<double> packed(const SeriesTable& t, std::int32_t k) {
    std::vector<double> v;
    for (std::int32_t r = 0; r < t.counts[static_cast<std::size_t>(k)]; ++r) {
      v.push_back(t.value(r, k));
    }
    return v;
  }

  std::string transcript_;

 private:
  fs::path dir_;
};

// Years 1901..1910, the series' columns from `cells` (one string per row).
std::string table_text(const std::string& names, const std::vector<std::string>& cells) {
  std::string s = names + "\n";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    s += std::to_string(1901 + i) + " " + cells[i] + "\n";
  }
  return s;
}

TEST_F(Rdtabdat, YearsCountsAndPackedValuesOfEachSeries) {
  // A: every year; B: missing 1901, 1902 and 1910; C: only 1905.
  const std::vector<std::string> rows = {
      "1.5 -999 -999", "2.5 -999 -999", "3.5 3.0 -999", "4.5 4.0 -999", "5.5 5.0 7.25",
      "6.5 6.0 -999",  "7.5 7.0 -999",  "8.5 8.0 -999", "9.5 9.0 -999", "10.5 -999 -999"};
  const SeriesTable t = read(table_text("year A B C", rows), "4\n-999.00\n");
  EXPECT_EQ(transcript_,
            " Enter number of columns including years    ==> 4\n"
            " Enter missing value flag, e.g., -999.00    ==> -999.00\n");
  EXPECT_EQ(t.ncol, 3);
  EXPECT_EQ(t.flag, kMissing);
  EXPECT_EQ(t.names[0], "A");
  EXPECT_EQ(t.names[2], "C");
  EXPECT_EQ(t.first_years, (std::vector<std::int32_t>{1901, 1903, 1905}));
  EXPECT_EQ(t.last_years, (std::vector<std::int32_t>{1910, 1909, 1905}));
  EXPECT_EQ(t.counts, (std::vector<std::int32_t>{10, 7, 1}));
  EXPECT_EQ(packed(t, 0), (std::vector<double>{1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5}));
  EXPECT_EQ(packed(t, 1), (std::vector<double>{3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(packed(t, 2), (std::vector<double>{7.25}));
}

TEST_F(Rdtabdat, SeriesAtTheTableEndsAndWithoutValues) {
  // A: only the first year; B: only the last year; C: no value at all.
  const std::vector<std::string> rows = {"1 -999 -999", "-999 -999 -999", "-999 -999 -999",
                                         "-999 4 -999"};
  SeriesTable t = read(table_text("year A B C", rows), "4\n-999\n");
  EXPECT_EQ(t.first_years, (std::vector<std::int32_t>{1901, 1904, 1901}));
  EXPECT_EQ(t.last_years, (std::vector<std::int32_t>{1901, 1904, 1900}));
  EXPECT_EQ(t.counts, (std::vector<std::int32_t>{1, 1, 0}));
  EXPECT_EQ(packed(t, 1), (std::vector<double>{4}));
  const smoothing::Trim trim = smoothing::trim_series(t, 2);
  EXPECT_EQ(trim.lead + trim.trail, 0);
  EXPECT_EQ(t.counts[2], 0);
}

// Fault mended: an empty cell of a spreadsheet's table took the next cell's value (or the next
// row's year), and a decimal comma split a value in two. An empty cell between TABs or commas,
// first or last in its row, is a missing value (the flag typed before the table is read), an
// empty name a blank one; the table reads as the same table with the flag written out, with
// TABs expanded or kept. A decimal comma stops the run naming the file, line and column.
TEST_F(Rdtabdat, SpreadsheetCellsEmptyCellsAreMissingDecimalCommasStop) {
  const std::string flagged =
      "year A B C\n1901 -999 2.5 3.5\n1902 1.6 -999 -999\n1903 1.7 2.7 3.7\n";
  const struct {
    const char* name;
    std::string table;
  } cases[] = {
      {"TABs", "\tA\tB\tC\n1901\t\t2.5\t3.5\n1902\t1.6\t\t\n1903\t1.7\t2.7\t3.7\n"},
      {"commas", ",A,B,C\n1901,,2.5,3.5\n1902,1.6,,\n1903,1.7,2.7,3.7\n"},
      {"byte-order mark and CR line ends",
       "\357\273\277year\tA\tB\tC\r1901\t\t2.5\t3.5\r\n1902\t1.6\t\t\r1903\t1.7\t2.7\t3.7\r"},
  };
  const SeriesTable expected = read(flagged, "4\n-999\n");
  for (const auto& c : cases) {
    for (const char* tabsize : {"8", "0"}) {
      SCOPED_TRACE(std::string(c.name) + ", TABSIZE " + tabsize);
      ::setenv("TABSIZE", tabsize, 1);
      SeriesTable t;
      try {
        t = read(c.table, "4\n-999\n");
      } catch (const textio::ProgramStop&) {
        ADD_FAILURE() << transcript_;
      }
      ::unsetenv("TABSIZE");
      textio::close(kUnit);
      EXPECT_EQ(t.first_years, expected.first_years);
      EXPECT_EQ(t.counts, expected.counts);
      for (std::int32_t k = 0; k < 3; ++k) EXPECT_EQ(packed(t, k), packed(expected, k)) << k;
      EXPECT_EQ(t.names[0], "A");
    }
  }
  // The TAB case's empty first name (the year column's) read as blank and dropped.
  try {
    read("year\tA\tB\n1901\t1,5\t2.5\n", "3\n-999\n");
    ADD_FAILURE() << "no stop";
  } catch (const textio::ProgramStop& stop) {
    EXPECT_EQ(stop.kind, textio::StopKind::Failed);
    EXPECT_NE(transcript_.find("/table.txt, line 2, column 7: '1,5' has a decimal comma; "
                               "write numbers with a decimal point ***\n"),
              std::string::npos)
        << transcript_;
  }
}

TEST_F(Rdtabdat, GapsInsideASeriesStayInPlace) {
  const std::vector<std::string> rows = {"-999", "2", "-999", "-999", "5", "6", "-999"};
  const SeriesTable t = read(table_text("year A", rows), "2\n-999\n");
  EXPECT_EQ(t.first_years[0], 1902);
  EXPECT_EQ(t.last_years[0], 1906);
  EXPECT_EQ(packed(t, 0), (std::vector<double>{2, -999, -999, 5, 6}));
}

TEST_F(Rdtabdat, FlagWithAFractionMatchesOnlyInTheTrimming) {
  // -99.9 is not exact in 4 bytes: the table (8 bytes) keeps it as a value, the trimming
  // (4-byte comparison) drops it at the ends.
  const std::vector<std::string> rows = {"-99.9", "1", "-99.9", "3", "-99.9", "-99.9"};
  SeriesTable t = read(table_text("year A", rows), "2\n-99.9\n");
  EXPECT_EQ(t.counts[0], 6);
  EXPECT_EQ(t.first_years[0], 1901);
  const smoothing::Trim trim = smoothing::trim_series(t, 0);
  EXPECT_EQ(trim.lead, 1);
  EXPECT_EQ(trim.trail, 2);
  EXPECT_EQ(t.first_years[0], 1902);
  EXPECT_EQ(t.last_years[0], 1904);
  EXPECT_EQ(t.counts[0], 3);
}

TEST_F(Rdtabdat, TrimmingASeriesMissingThroughoutLeavesNoValues) {
  const std::vector<std::string> rows = {"-99.9", "-99.9", "-99.9"};
  SeriesTable t = read(table_text("year A", rows), "2\n-99.9\n");
  const smoothing::Trim trim = smoothing::trim_series(t, 0);
  EXPECT_EQ(trim.lead, 3);
  EXPECT_EQ(trim.trail, 0);
  EXPECT_EQ(t.counts[0], 0);
}

TEST_F(Rdtabdat, FreeFormRecordsAndNames) {
  // Names: a repeat factor, a name cut to 20 characters, more names than columns (ignored).
  // Records: commas and TABs, a record of blank-separated values over two lines, text after
  // the last number ignored.
  const std::string text =
      "year 2*Twin ABCDEFGHIJKLMNOPQRSTUVWXYZ extra names\n"
      "1901,1,2,3\n"
      "1902 4 5\n"
      "6 ignored words\n"
      "\n"
      "1903\t7\t8\t9\tignored\n";
  const SeriesTable t = read(text, "4\n-999\n");
  EXPECT_EQ(t.ncol, 3);
  EXPECT_EQ(t.names[0].view(), "Twin                ");
  EXPECT_EQ(t.names[1], "Twin");
  EXPECT_EQ(t.names[2].view(), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(t.n_rows, 3);
  EXPECT_EQ(packed(t, 0), (std::vector<double>{1, 4, 7}));
  EXPECT_EQ(packed(t, 2), (std::vector<double>{3, 6, 9}));
  EXPECT_EQ(t.last_years, (std::vector<std::int32_t>{1903, 1903, 1903}));
}

TEST_F(Rdtabdat, ColumnCountOutsideTheCapacityIsAskedAgain) {
  const SeriesTable t = read(table_text("year A", {"1", "2"}), "1\n6001\n2\n-999\n");
  EXPECT_EQ(t.ncol, 1);
  const std::string again = "\n *** the number of columns must be from 2 to  6000 ***\n";
  EXPECT_EQ(transcript_, " Enter number of columns including years    ==> 1\n" + again +
                             " Enter number of columns including years    ==> 6001\n" + again +
                             " Enter number of columns including years    ==> 2\n"
                             " Enter missing value flag, e.g., -999.00    ==> -999\n");
}

TEST_F(Rdtabdat, TableLongerThanItsCapacityStopsTheProgram) {
  EXPECT_NO_THROW(read(table_text("year A", {"1", "2", "3"}), "2\n-999\n", 3));
  EXPECT_THROW(read(table_text("year A", {"1", "2", "3", "4"}), "2\n-999\n", 3),
               textio::ProgramStop);
  EXPECT_NE(transcript_.find("\n *** the series table holds more than     3 years ***\n"),
            std::string::npos);
}

TEST_F(Rdtabdat, TableWithoutYearsStopsTheProgram) {
  EXPECT_THROW(read("year A\n\n", "2\n-999\n"), textio::ProgramStop);
  EXPECT_NE(transcript_.find("\n *** the series table holds no years ***\n"), std::string::npos);
}

// NaN and Inf read as numbers, a year beyond the years the programs write (beyond the 32-bit
// years, in a series without values its last year was the most negative integer minus 1;
// from 100000 on curvefilt listed "*****") and a value beyond 4-byte reals: the run stops early
// on its data, naming the file, the line and the series.
TEST_F(Rdtabdat, UnusableNumbersStopTheRunNamingLineAndSeries) {
  struct Case {
    std::vector<std::string> rows;  // years 1901.. with series A and B
    std::string message;
  };
  const Case cases[] = {
      {{"1 2", "NaN 3"}, "table.txt, line 3, series 1 (A): NaN is not a finite number"},
      {{"1 2", "2 -inf"}, "table.txt, line 3, series 2 (B): -Infinity is not a finite number"},
      {{"1 Infinity"}, "table.txt, line 2, series 2 (B): Infinity is not a finite number"},
      {{"1 2", "3 4", "1e39 5"}, "table.txt, line 4, series 1 (A): 1.0000E+39 is too large a value (largest magnitude 1.0E+15)"},
      // Fill values of gridded products: finite, but their squares overflow 4-byte reals.
      {{"1 2", "1e30 3"}, "table.txt, line 3, series 1 (A): 1.0000E+30 is too large a value (largest magnitude 1.0E+15)"},
      {{"1 -9.96921e36"}, "table.txt, line 2, series 2 (B): -9.9692E+36 is too large a value (largest magnitude 1.0E+15)"},
      {{"1 2", "3 1.000001e15"}, "table.txt, line 3, series 2 (B): 1.000001E+15 is too large a value (largest magnitude 1.0E+15)"},
  };
  // The table must stop the run early on its data with the line " *** <message> ***".
  auto expect_refused = [this](const std::string& text, const std::string& message) {
    try {
      read(text, "3\n-999\n");
      ADD_FAILURE() << message << ": no stop";
    } catch (const textio::ProgramStop& stop) {
      EXPECT_EQ(stop.kind, textio::StopKind::Failed) << message;
      EXPECT_NE(transcript_.find("\n *** " + message + " ***\n"), std::string::npos)
          << transcript_;
    }
  };
  for (const Case& c : cases) expect_refused(table_text("year A B", c.rows), c.message);
  const Case years[] = {
      {{"1901 1 -999", "nan 2 -999"}, "line 3, year column: NaN is not a finite number"},
      {{"3e9 -999 -999", "3e9 -999 -999"}, "line 2, year column: year 3000000000 lies beyond the years -9999 to 99999"},
      {{"-2147483649 -999 1"}, "line 2, year column: year -2147483649 lies beyond the years -9999 to 99999"},
      {{"99999 1 2", "100000 3 4"}, "line 3, year column: year 100000 lies beyond the years -9999 to 99999"},
      {{"-10000 1 2", "-9999 3 4"}, "line 2, year column: year -10000 lies beyond the years -9999 to 99999"},
  };
  // The line named is the line of the file that holds the value, also where blank lines
  // are passed over and a row of the table runs over several lines.
  const Case lines[] = {
      {{"", "1901 1 2", "1902 3", "4", "1903 5 nan"},
       "line 6, series 2 (B): NaN is not a finite number"},
      {{"1901 1 2", "", "1902 inf", "4"},
       "line 4, series 1 (A): Infinity is not a finite number"},
      {{"", "", "1901 1 2", "nan", "2 3"}, "line 5, year column: NaN is not a finite number"},
  };
  for (const auto& table : {std::span<const Case>(years), std::span<const Case>(lines)}) {
    for (const Case& c : table) {
      std::string text = "year A B\n";
      for (const std::string& row : c.rows) text += row + "\n";
      expect_refused(text, "table.txt, " + c.message);
    }
  }
}

// A value equal to the missing value flag is missing, whatever it is (also a fill value typed
// as the flag, which 4 bytes hold only approximately); values up to the data limit are data;
// years from -9999 to 99999 are years.
TEST_F(Rdtabdat, FlagOfInfinityFillValueFlagAndLargeYearsAreKept) {
  SeriesTable t = read("year A B\n99998 inf 1\n99999 2 inf\n", "3\ninf\n");
  EXPECT_EQ(t.first_years, (std::vector<std::int32_t>{99999, 99998}));
  EXPECT_EQ(t.counts, (std::vector<std::int32_t>{1, 1}));
  t = read("year A\n-9999 2\n", "2\n-999\n");
  EXPECT_EQ(t.first_years, (std::vector<std::int32_t>{-9999}));
  t = read("year A B\n1901 1e30 1e15\n1902 1e30 -1e15\n1903 3 1\n1904 1e30 2\n", "3\n1e30\n");
  smoothing::trim_series(t, 0);
  EXPECT_EQ(t.first_years[0], 1903);
  EXPECT_EQ(t.counts[0], 1);
  EXPECT_EQ(packed(t, 1), (std::vector<double>{1e15, -1e15, 1, 2}));
}

// The table holds one record a year, consecutive and increasing. A year left out, a repeated
// year, a table listed newest year first, and a row with fewer numbers than columns (it takes
// the next line's year as its last value) stop the run early on its data, naming the file, the
// line and the years expected and found. Where the row before ran over several lines, the
// message names its lines too (a short row's fault lies there, not in the line where the year
// does not follow).
TEST_F(Rdtabdat, RecordsThatDoNotFollowTheirYearsStopTheRun) {
  struct Case {
    const char* what;
    std::string rows;
    std::string message;          // its first line
    std::string row_before = "";  // the line on the row before, where it ran over several
  };
  const std::string years =
      " ***\n *** the table needs one line a year, in increasing order, "
      "each with 3 numbers ***\n";
  const Case cases[] = {
      {"1903 left out", "1901 1 2\n1902 3 4\n1904 5 6\n1905 7 8\n",
       "line 4: year 1904 found where 1903 was expected (after 1902)" + years},
      {"1902 twice", "1901 1 2\n1902 3 4\n1902 5 6\n",
       "line 4: year 1902 found where 1903 was expected (after 1902)" + years},
      {"newest year first", "2009 1 2\n2008 3 4\n2007 5 6\n",
       "line 3: year 2008 found where 2010 was expected (after 2009)" + years},
      {"a year with a fraction", "1901 1 2\n1903.5 3 4\n",
       "line 3: year 1903.500 found where 1902 was expected (after 1901)" + years},
      {"a short row", "1901 1.5 2\n1902 3.25\n1903\n1904 7 8\n",
       "line 5: year 1904 found where 1903 was expected (after 1902)" + years,
       " *** the row of 1902 ran from line 3 on to line 4: a row with fewer numbers takes "
       "them from the next line ***\n"},
      {"rows over two lines, one of them short", "1901 1\n2\n1902 3 4\n1903 5\n1904\n1905 7 8\n",
       "line 7: year 1905 found where 1904 was expected (after 1903)" + years,
       " *** the row of 1903 ran from line 5 on to line 6: a row with fewer numbers takes "
       "them from the next line ***\n"},
  };
  for (const Case& c : cases) {
    try {
      read("year A B\n" + c.rows, "3\n-999\n");
      ADD_FAILURE() << c.what << ": no stop";
    } catch (const textio::ProgramStop& stop) {
      EXPECT_EQ(stop.kind, textio::StopKind::Failed) << c.what;
      EXPECT_NE(transcript_.find("\n *** table.txt, " + c.message + c.row_before),
                std::string::npos)
          << c.what << "\n"
          << transcript_;
      if (c.row_before.empty()) {
        EXPECT_EQ(transcript_.find("ran from line"), std::string::npos) << c.what;
      }
    }
  }
}

// What tables written by other tools hold reads as the table meant: quoted names, names with
// blanks or "/" between TABs or commas, a comment mark before the names, a line of nothing
// but separators (an all-missing row of a data-frame library) between the years.
TEST_F(Rdtabdat, NamesLinesOfOtherToolsAndLinesOfSeparatorsReadRight) {
  const struct {
    const char* what;
    std::string names;
    const char* a;  // the two series' names
    const char* b;
  } cases[] = {
      {"quoted TAB cells", "\"year\"\t\"OakN\"\t\"PineS\"", "OakN", "PineS"},
      {"blanks and '/' between commas", "year,Oak North,Oak/S", "Oak North", "Oak/S"},
      {"quoted comma cells", "\"\",\"Oak, N\",'PineS'", "Oak, N", "PineS"},
      {"a comment mark", "# year OakN PineS", "OakN", "PineS"},
  };
  for (const auto& c : cases) {
    const SeriesTable t = read(c.names + "\n1901 1 2\n,,\n\t\t\n1902 3 4\n, ,\n", "3\n-999\n");
    EXPECT_EQ(t.names[0], c.a) << c.what;
    EXPECT_EQ(t.names[1], c.b) << c.what;
    EXPECT_EQ(t.n_rows, 2) << c.what;
    EXPECT_EQ(packed(t, 1), (std::vector<double>{2, 4})) << c.what;
  }
}

// Fault mended: names read from the next line (a names line one name short), a first row taken
// for the names (no names line), a line of more values than the columns typed (the last ones
// dropped), a "/" or a null value in a row (the rest read as 0), a short row of TABs, a line of
// commas alone (refused though an empty cell is missing) and a value that does not read (a
// fatal I/O error, status 1). Each stops the run early on its data (status 3), naming the line
// and what it found and expected.
TEST_F(Rdtabdat, NamesAndRowsThatDoNotReadRightStopTheRun) {
  const struct {
    const char* what;
    std::string table;
    std::string message;  // after "/table.txt, "
  } cases[] = {
      {"a names line one name short", "OakN PineS\n1901 0.93 0.885\n",
       "line 1: the line holds 2 names where 3 names are expected, one for each column"},
      {"no names line", "1901 0.93 0.885\n1902 0.91 0.87\n",
       "line 1: the line holds numbers only where 3 names are expected, one for each column "
       "(the table begins with a line of names)"},
      {"more values than columns", "year A\n1901 0.93 0.885\n",
       "line 2, column 11: the line holds 3 values where a row has 2"},
      {"a '/' in a row", "year A B\n1901 1 2\n1902 3 /\n1903 5 6\n",
       "line 3, column 8: a '/' where value 3 of 3 is due; write every value (a '/' leaves the "
       "rest unread)"},
      {"a null value in a row", "year A B\n1901 1 2\n1902 2*\n1903 5 6\n",
       "line 3, column 6: '2*' is a null value (a repeat count without a number) where value 2 "
       "of 3 is due; write every value"},
      {"a short row, the next one going on", "year A B\n1901 1.5 2\n1902 3.25\n1903 5 6\n",
       "line 4, column 6: the line holds 3 values where the row needs 1 more; begin each row on "
       "a new line"},
      {"a short TAB row", "year\tA\tB\n1901\t1\n1902\t3\t4\n",
       "line 2, column 7: the line holds 2 values where a row has 3; a row with TABs or commas "
       "ends at its line end"},
      {"a short last row", "year A B\n1901 1 2\n1902 3 4\n1903 5\n\n",
       "line 4: the file ends inside the row that begins on this line: it holds 2 of its 3 "
       "values"},
      {"a short only row", "year A B\n\n1901 1\n",
       "line 3: the file ends inside the row that begins on this line: it holds 2 of its 3 "
       "values"},
      {"a value that does not read", "year A B\n1901 1 2\n1902 NA 4\n",
       "line 3: cannot read 'NA' as a real number (item 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string answers =
        c.what == std::string("more values than columns") ? "2\n-999\n" : "3\n-999\n";
    try {
      read(c.table, answers);
      ADD_FAILURE() << "no stop";
    } catch (const textio::ProgramStop& stop) {
      EXPECT_EQ(stop.kind, textio::StopKind::Failed);
      EXPECT_NE(transcript_.find("/table.txt, " + c.message + " ***\n"), std::string::npos)
          << transcript_;
    }
    textio::close(kUnit);
  }
}

TEST_F(Rdtabdat, UnreadableAnswersAndCellsAreFatal) {
  struct Case {
    const char* what;
    std::string table;
    std::string answers;
  };
  const Case cases[] = {
      {"a column count that is not a number", table_text("year A", {"1"}), "two\n-999\n"},
      {"a flag that is not a number", table_text("year A", {"1"}), "2\nnone\n"},
      {"end of console input", table_text("year A", {"1"}), "2\n"},
      {"no names record", "", "2\n-999\n"},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(read(c.table, c.answers), textio::FatalIoError) << c.what;
  }
}

}  // namespace
