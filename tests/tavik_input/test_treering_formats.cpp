// trrw and datar: the decade format (ring widths and indices: decade positions, end markers,
// text lines, titles, end of file) and the compact format (header, title, values format).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_fixture.h"
#include "tavik/input/trrw.h"
#include "test_treering_lines.h"

namespace tavik::test {
namespace {

struct Got {
  std::string id;
  int first = 0;
  int count = 0;
  int counter = 0;
  std::vector<float> values;
  std::string title;
};

std::vector<float> scaled(const std::vector<int>& v, float scale) {
  std::vector<float> out;
  for (int x : v) out.push_back(static_cast<float>(x) * scale);
  return out;
}

// A data file refused: the message naming its line and the hint that follows it.
struct Refused {
  const char* name;
  bool rw;
  std::string data;
  std::string message;
  std::string hint;
};

class TreeRingFormats : public InputTest {
 protected:
  // Calls trrw on "data.txt" until it reports the end of the file (at most 20 calls); the
  // last entry is that end.
  std::vector<Got> read_all(const std::string& data, TreeRingMode mode, char option = '0',
                            int list_unit = 0) {
    write_file("data.txt", data);
    std::vector<Got> got;
    outcome_ = run("", false, [&] {
      int counter = 0;
      for (int call = 0; call < 20; ++call) {
        Got g;
        textio::Text id(8, "********");
        textio::Text title(80);
        trrw(id, g.first, g.count, g.values, counter, kDataUnit, mode, title, option, list_unit);
        g.counter = counter;
        g.id = std::string(id.trimmed());
        g.title = std::string(title.trimmed());
        got.push_back(g);
        if (g.count == kNoSeries) break;
      }
    });
    return got;
  }
  // Each case stops the run (exit status 3) with the file, its message and its hint on the
  // console and the listing.
  void expect_refused(const std::vector<Refused>& cases) {
    for (const auto& c : cases) {
      read_all(c.data, c.rw ? TreeRingMode::RingWidths : TreeRingMode::Indices, '0', 6);
      EXPECT_TRUE(outcome_.stopped) << c.name;
      EXPECT_EQ(outcome_.stop_kind, textio::StopKind::Failed) << c.name;
      const std::string text = "*** data.txt, " + c.message + " ***\n";
      const std::string hint = "*** " + c.hint + " ***\n";
      EXPECT_NE(outcome_.console.find("\n " + text + " " + hint), std::string::npos)
          << c.name << "\n"
          << outcome_.console;
      EXPECT_NE(read_file("listing.txt").find("\n         " + text + "         " + hint),
                std::string::npos)
          << c.name;
    }
  }
  Outcome outcome_;
};

constexpr TreeRingMode kRw = TreeRingMode::RingWidths;
constexpr TreeRingMode kIx = TreeRingMode::Indices;

// Where the values of the first line stand, by decade position, for both variants.
TEST_F(TreeRingFormats, FirstLineHoldsTheYearsToTheEndOfItsDecade) {
  const struct {
    bool rw;
    int first;
    int n;
  } cases[] = {{true, 1503, 12}, {false, 1503, 12}, {true, -3, 5},    {false, -3, 5},
               {true, -10, 13},  {false, -10, 13},  {true, 1990, 10}, {false, 1999, 1}};
  for (const auto& c : cases) {
    const std::vector<int> v = ramp_ints(101, c.n);
    const auto got = read_all(decade_series(c.rw, "SITE01", c.first, v), c.rw ? kRw : kIx);
    ASSERT_EQ(got.size(), 2u) << c.first;
    EXPECT_EQ(got[0].first, c.first);
    EXPECT_EQ(got[0].count, c.n);
    EXPECT_EQ(got[0].id, "SITE01");
    EXPECT_EQ(got[0].counter, 1);
    EXPECT_EQ(got[0].values, scaled(v, c.rw ? 0.01f : 0.001f)) << c.rw << " " << c.first;
    EXPECT_EQ(got[1].count, kNoSeries);
    EXPECT_EQ(got[1].counter, kNoSeries);
  }
  // The worked layout by hand: ring widths from 1503 in fields 1-7 (fields 8-10 not read),
  // indices from 1503 in fields 4-10 (fields 1-3 not read, an end marker there included).
  const std::string rw_line =
      "RW0000011503   100   101   102   103   104   105   106   555   555   555\n";
  auto got = read_all(rw_line + "RW0000011510   999\n", kRw);
  EXPECT_EQ(got[0].values, scaled({100, 101, 102, 103, 104, 105, 106}, 0.01f));
  EXPECT_EQ(got[0].id, "RW000001");
  const std::string ix_line = "IX00011503" + std::string("9990  1") + "9990  1" + "9990  1" +
                              "1000  1" + "1001  1" + "1002  1" + "1003  1" + "1004  1" +
                              "1005  1" + "1006  1\n";
  got = read_all(ix_line + "IX00011510" + "9995  1\n", kIx);
  EXPECT_EQ(got[0].first, 1503);
  EXPECT_EQ(got[0].values, scaled({1000, 1001, 1002, 1003, 1004, 1005, 1006}, 0.001f));
  // Columns 7-8 of the first read item belong to the year field: the ID is six characters.
  EXPECT_EQ(got[0].id, "IX0001");
}

TEST_F(TreeRingFormats, EndMarkers) {
  // 999 ends ring widths (not 998 or 1000); 9990 and above end indices, 9989 is a value.
  auto got = read_all(
      decade_series(true, "A", 1900, {998, 1000}) + decade_series(true, "B", 1900, {}, true), kRw);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].values, scaled({998, 1000}, 0.01f));
  EXPECT_EQ(got[1].count, 0);  // the second series' first value is its end marker
  EXPECT_EQ(got[1].counter, 2);

  got = read_all("X     1900" + std::string("9989  1") + "9995  1" + "1234  1\n", kIx);
  EXPECT_EQ(got[0].count, 1);
  EXPECT_FLOAT_EQ(got[0].values[0], 9.989f);
  // The rest of the end marker's line is not read: the next call starts on the next line.
  got = read_all("Y       1900   100   999   200\n" + decade_series(true, "Z", 1900, {300}), kRw);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].id, "Z");
  EXPECT_EQ(got[1].values, scaled({300}, 0.01f));
}

// A blank line within a series is no data (not a decade of zeros).
TEST_F(TreeRingFormats, BlankLineWithinSeriesIsNoData) {
  for (const bool rw : {true, false}) {
    std::string s = decade_series(rw, "B1", 1900, ramp_ints(1, 10), false);
    s += "\n";
    s += decade_series(rw, "B1", 1910, {7});
    const auto got = read_all(s, rw ? kRw : kIx);
    ASSERT_EQ(got[0].count, 11) << rw << outcome_.console;
    EXPECT_EQ(got[0].values[9], 10 * (rw ? 0.01f : 0.001f));
    EXPECT_EQ(got[0].values[10], 7 * (rw ? 0.01f : 0.001f));
  }
}

// Blank lines after a series' end marker (between series, at the end of the file, at its start
// and among the header lines) are no data: no false alarm of a series cut by the end of the
// file, no decade of zeros, and the title line is still the first (or second) text line.
TEST_F(TreeRingFormats, BlankLinesAfterTheEndMarkerAreNoData) {
  for (const bool rw : {true, false}) {
    for (const char option : {'0', '2'}) {
      const std::string s = "\n" + std::string("First header\n") + "\n" + "Second header\n" +
                            decade_series(rw, "BL1", 1900, ramp_ints(1, 12)) + "\n   \n" +
                            "Next header\n" + decade_series(rw, "BL2", 1951, {7, 8}) + "\n\n";
      const auto got = read_all(s, rw ? kRw : kIx, option);
      ASSERT_EQ(got.size(), 3u) << rw << option;
      EXPECT_EQ(got[0].values, scaled(ramp_ints(1, 12), rw ? 0.01f : 0.001f));
      EXPECT_EQ(got[0].title, option == '2' ? "Second header" : "First header");
      EXPECT_EQ(got[1].id, "BL2");
      EXPECT_EQ(got[1].first, 1951);
      EXPECT_EQ(got[1].values, scaled({7, 8}, rw ? 0.01f : 0.001f));
      EXPECT_EQ(got[2].count, kNoSeries);
      EXPECT_EQ(outcome_.console, "") << rw << option;
    }
  }
}

// Ring widths in 0.001 mm end with -9999: the series ends there (the rest of its line is not
// read) and its values are stored times 0.001, in the units of the 0.01-mm series; the next
// series is read on its own years.
TEST_F(TreeRingFormats, ThousandthsEndMarker) {
  write_file("data.txt", decade_series(true, "MM3", 1898, {1234, 2345, 3456, -9999}, false) +
                             decade_series(true, "MM2", 1900, {150, 250}) +
                             decade_series(true, "MM1", 1910, {123, -9999, 456}, false) +
                             decade_series(true, "X", 1, {5}));
  std::vector<SeriesNotes> notes;
  std::vector<std::vector<float>> values;
  std::vector<int> firsts;
  outcome_ = run("", false, [&] {
    int counter = 0;
    for (int call = 0; call < 4; ++call) {
      textio::Text id(8);
      textio::Text title(80);
      int first = 0;
      int count = 0;
      std::vector<float> v;
      SeriesNotes n;
      n.thousandths = true;  // set afresh by every call
      trrw(id, first, count, v, counter, kDataUnit, kRw, title, '0', 6, &n);
      notes.push_back(n);
      values.push_back(v);
      firsts.push_back(first);
    }
  });
  ASSERT_FALSE(outcome_.stopped || outcome_.fatal) << outcome_.console;
  const std::vector<bool> thousandths{true, false, true, false};
  const std::vector<int> first_years{1898, 1900, 1910, 1};
  const std::vector<std::vector<float>> expected{scaled({1234, 2345, 3456}, 0.001f),
                                                 scaled({150, 250}, 0.01f), scaled({123}, 0.001f),
                                                 scaled({5}, 0.01f)};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(notes[k].thousandths, thousandths[k]) << k;
    EXPECT_EQ(firsts[k], first_years[k]) << k;
    EXPECT_EQ(values[k], expected[k]) << k;
  }
}

// A data line that does not hold the next decade of its series stops the run (exit status 3)
// with the file, the line, the series and the years expected and found, on the console and the
// listing: the next series' lines after a missing end marker, a decade left out or left blank,
// decades out of order, a line whose year stands in no known layout.
TEST_F(TreeRingFormats, LinesThatDoNotFollowTheirSeriesStop) {
  const std::string abc002 = decade_series(true, "ABC002", 1800, ramp_ints(200, 50));
  std::vector<std::string> decades = lines_of(abc002);
  const std::string missing = decades[0] + "\n" + decades[1] + "\n" + decades[3] + "\n";
  const std::string swapped = decades[0] + "\n" + decades[1] + "\n" + decades[3] + "\n" +
                              decades[2] + "\n" + decades[4] + "\n" + decades[5] + "\n";
  expect_refused({
      {"no end marker", true,
       "First title\n" + decade_series(true, "ABC01", 1743, ramp_ints(100, 60), false) + abc002,
       "line 9, series ABC01: series ABC002, year 1800 found where 1810 was expected (after "
       "1809)",
       "Each series must end with its end marker (999) before the next one begins"},
      {"index without end marker", false,
       decade_series(false, "IX01", 1743, ramp_ints(100, 60), false) +
           decade_series(false, "IX02", 1800, ramp_ints(200, 5)),
       "line 8, series IX01: series IX02, year 1800 found where 1810 was expected (after 1809)",
       "Each series must end with its end marker (9990) before the next one begins"},
      {"missing decade", true, missing,
       "line 3, series ABC002: year 1830 found where 1820 was expected (after 1819)",
       "Each data line must hold the next decade of its series: a line is missing or out of "
       "order"},
      {"swapped decades", true, swapped,
       "line 3, series ABC002: year 1830 found where 1820 was expected (after 1819)",
       "Each data line must hold the next decade of its series: a line is missing or out of "
       "order"},
      {"decade left blank", true,
       decade_series(true, "B1", 1900, ramp_ints(1, 10), false) + "\n" +
           decade_series(true, "B1", 1920, {7}),
       "line 3, series B1: year 1920 found where 1910 was expected (after 1909)",
       "Each data line must hold the next decade of its series: a line is missing or out of "
       "order"},
      {"no year field", true, "ABCDEF1 2 3   100   101\n",
       "line 1: no year field found before its values",
       "Write the year right-aligned in columns 9-12 (before -999: in columns 8-12)"},
  });
}

// Fault mended: lines that a decade file holds in no layout of the format were read as other
// values or as titles, and blank value fields as rings of 0 mm. They stop the run naming the
// line (and the column): a value field that straddles two numbers or holds a number shifted
// out of its last column, a line within a series that does not read as a data line (a corrupt
// field, a TAB in the year field, the next series' header after a missing end marker), a blank
// value field within a line or on a line cut short when the series goes on after it, and a
// year that may begin in column 8 or 9.
TEST_F(TreeRingFormats, LinesThatDoNotReadRightStop) {
  const std::string widths_hint =
      "Each ring width stands right-aligned in its 6 columns from column 13 (from column 12 "
      "after a year in columns 8-11)";
  const std::string blank_hint =
      "Decade files have no missing-ring code: every year of a series up to its end marker (999) "
      "needs its value";
  const std::string inside_hint =
      "Mend the line, or end the series before it with its end "
      "marker (999)";
  const std::string el46 =
      "EL46SE  1840   200   201   202   203   204   205   206   207   208"
      "   209\n";
  const std::string abc = decade_series(true, "ABC01", 1743, ramp_ints(100, 7), false);
  const std::string ix = decade_series(false, "IX01", 1743, ramp_ints(100, 7), false);
  expect_refused({
      {"straddling field", true, el46 + "EL46SE  1850    211   62   204   999\n",
       "line 2, column 19: the field of columns 19-24 holds '1   62', not one number "
       "right-aligned in it",
       widths_hint},
      {"shifted index", false, ix + "IX01  1750 982 12  1034 12 999  1\n",
       "line 2, column 22: the field of columns 22-24 holds '34 ', not one number right-aligned "
       "in it",
       "Each index stands right-aligned in its 4 columns and its sample depth in the next 3, "
       "from column 11"},
      {"corrupt field", true, abc + "ABC01   1750   101   1O2   103   999\n",
       "line 2, series ABC01: a line that is not a data line stands before the series' end "
       "marker",
       inside_hint},
      {"TAB before the year", true, abc + "ABC01   \t1750   101   102   103   999\n",
       "line 2, series ABC01: a line that is not a data line stands before the series' end "
       "marker",
       inside_hint},
      {"header after a missing end marker", true,
       abc + "Next site\n" + decade_series(true, "ABC02", 1800, {5}),
       "line 2, series ABC01: a line that is not a data line stands before the series' end "
       "marker",
       inside_hint},
      {"blank field", true, abc + "ABC01   1750   101   102         104   999\n",
       "line 2, column 25, series ABC01: the value of year 1752 is blank", blank_hint},
      {"line cut short", true, abc + "ABC01   1750   101   102   103\nABC01   1760   104   999\n",
       "line 2, column 31, series ABC01: the value of year 1753 is blank", blank_hint},
      {"first line cut short", true, "ABC01   1743   100   101\nABC01   1750   101   999\n",
       "line 1, column 25, series ABC01: the value of year 1745 is blank", blank_hint},
      {"blank index", false, ix + "IX01  1750 982  1" + std::string(7, ' ') + "1034  1\n",
       "line 2, column 18, series IX01: the value of year 1751 is blank",
       "Decade files have no missing-ring code: every year of a series up to its end marker "
       "(9990) needs its value"},
      {"year from column 8 or 9", true, "LEA101 1846    290   999\n",
       "line 1: no year field found before its values",
       "Write the year right-aligned in columns 9-12 (before -999: in columns 8-12)"},
  });
}

// The layouts the data banks write beside the usual one are read on their years, with neither
// the year's sign nor its digits in the ID: a year in columns 8-11 after a 6-character ID with
// the values from column 12, and a header line whose year field is blank. (Their years before
// -999, written from column 8 or 7, are read to be refused: YearsTavikCannotWriteStop.)
TEST_F(TreeRingFormats, DataBankLayouts) {
  const struct {
    std::string data;
    bool rw;
    std::string id;
    int first;
    std::vector<int> values;
    std::string title;
  } cases[] = {
      {"LEA101 1846   290   291   292   293\n"
       "LEA101 1850   294   295   296   297   298   299   300   301   302   303\n"
       "LEA101 1860   304   999\n",
       true, "LEA101", 1846, ramp_ints(290, 15), ""},
      {"LEA101 -995   290   291   292   293   294\nLEA101 -990   295   999\n", true, "LEA101", -995,
       ramp_ints(290, 6), ""},
      {"PFU    1 Some site name\nPFU    2 Somewhere\nPFU    3\n"
       "PFU01   1848   100   101\nPFU01   1850   102   999\n",
       true, "PFU01", 1848, ramp_ints(100, 3), "PFU    1 Some site name"},
      // Years before 1000 in columns 9-11, column 12 blank, the values from column 13.
      {"CM100A  575   1481  1254   706   900   800\nCM100A  580   100   999\n",
       true,
       "CM100A",
       575,
       {1481, 1254, 706, 900, 800, 100},
       ""},
  };
  for (const auto& c : cases) {
    const auto got = read_all(c.data, c.rw ? kRw : kIx);
    ASSERT_EQ(got.size(), 2u) << c.data << outcome_.console;
    EXPECT_EQ(got[0].id, c.id) << c.data;
    EXPECT_EQ(got[0].first, c.first) << c.data;
    EXPECT_EQ(got[0].values, scaled(c.values, c.rw ? 0.01f : 0.001f)) << c.data;
    EXPECT_EQ(got[0].title, c.title) << c.data;
    EXPECT_EQ(got[1].count, kNoSeries);
  }
}

// Fault mended: tavik writes years in four columns (its log, listing and result files), so a
// year before -999 (which the data banks write from column 8, an index year from column 6) or
// after 9999 (a compact header's years) was written as "****". It stops the run naming the line
// that holds it, read on its year in every layout.
TEST_F(TreeRingFormats, YearsTavikCannotWriteStop) {
  std::string ix = decade_series(false, "IX0012", 1005, {1000, 1001, 1002, 1003, 1004, 1005});
  ix.replace(0, 10, "IX001-1005");
  ix.replace(ix.find('\n') + 1, 10, "IX001-1000");
  const std::string beyond = " lies beyond the years -999 to 9999";
  const std::string hint =
      "tavik writes a year in four columns (in its answer log, its listing and its result "
      "files), which hold the years -999 to 9999";
  expect_refused({
      {"short ID", true, "C003   -2696   177   178   179   180\nC003   -2690   183   999\n",
       "line 1, series C003: year -2696" + beyond, hint},
      {"7-character ID", true,
       "NEG0001-1005   100   101   102   103   104\n"
       "NEG0001-1000   105   106   107   108   109   110   111   112   113   114\n"
       "NEG0001 -990   115   999\n",
       "line 1, series NEG0001: year -1005" + beyond, hint},
      {"values from column 12", true, "LEA101-1003   290   291   292\nLEA101-1000   293   999\n",
       "line 1, series LEA101: year -1003" + beyond, hint},
      {"indices", false, ix, "line 1, series IX001: year -1005" + beyond, hint},
      {"compact, first year", true,
       compact_mark("OLD") + "\n" + compact_header("N ", 3, -1000, "(3F5.1)") +
           "\n  1.0  2.0  3.0\n",
       "line 2, series OLD: year -1000" + beyond, hint},
      {"compact, last year", true,
       compact_mark("NEW") + "\n" + compact_header("N ", 3, 9998, "(3F5.1)") +
           "\n  1.0  2.0  3.0\n",
       "line 2, series NEW: year 10000" + beyond, hint},
  });
  // The years up to the ends of the range are read.
  const auto got = read_all(compact_mark("ENDS") + "\n" + compact_header("N ", 3, 9997, "(3F5.1)") +
                                "\n  1.0  2.0  3.0\n" + compact_mark("EARLY") + "\n" +
                                compact_header("N ", 2, -999, "(2F5.1)") + "\n  4.0  5.0\n",
                            kRw);
  ASSERT_EQ(got.size(), 3u) << outcome_.console;
  EXPECT_EQ(got[0].first, 9997);
  EXPECT_EQ(got[1].first, -999);
}

// The title is the first text line, or the second with coordinate source option "2"; 25 text
// lines are allowed in front of one series, a 26th stops the run naming the file and the line.
TEST_F(TreeRingFormats, TitleLineAndTextLineLimit) {
  const std::string two =
      "Line one of the header\nLine two of the header\n" + decade_series(true, "T", 1900, {1});
  for (const char option : {'0', '1', '3'})
    EXPECT_EQ(read_all(two, kRw, option)[0].title, "Line one of the header");
  EXPECT_EQ(read_all(two, kRw, '2')[0].title, "Line two of the header");
  EXPECT_EQ(read_all(decade_series(true, "T", 1900, {1}), kRw)[0].title, "");

  std::string text;
  for (int k = 1; k <= 25; ++k) text += "Text line " + std::to_string(k) + "\n";
  auto got = read_all(text + decade_series(true, "T", 1900, {1}), kRw);
  EXPECT_FALSE(outcome_.stopped);
  EXPECT_EQ(got[0].count, 1);
  // The limit is per series: the next series may have its own 25.
  got = read_all(
      text + decade_series(true, "T", 1900, {1}) + text + decade_series(true, "U", 1900, {2}), kRw);
  EXPECT_FALSE(outcome_.stopped);
  EXPECT_EQ(got[1].id, "U");
  read_all(text + "Text line 26\n" + decade_series(true, "T", 1900, {1}), kRw);
  EXPECT_TRUE(outcome_.stopped);
  EXPECT_EQ(outcome_.stop_kind, textio::StopKind::Failed);
  EXPECT_EQ(outcome_.stop_text, "Sbr TRRW:  Over 25 text lines");
  // The file and the line are named: a file that is no decade file at all ends here.
  EXPECT_NE(
      outcome_.console.find(
          "\n *** data.txt, line 26: over 25 lines in front of a series do not read as data "
          "lines of the decade format ***\n *** A ring-width data line holds the series ID in "
          "columns 1-8, the year in columns 9-12 and the widths from column 13 ***\n"),
      std::string::npos)
      << outcome_.console;
}

// The end of the file inside a series loses it; that is said on the console, not silent.
TEST_F(TreeRingFormats, EndOfFileInsideSeriesIsReported) {
  // The values before the blank fields of the second line: 12.
  auto got = read_all(decade_series(true, "LAST", 1900, ramp_ints(1, 12), false), kRw);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].count, kNoSeries);
  EXPECT_EQ(got[0].counter, kNoSeries);
  EXPECT_NE(outcome_.console.find("*** Series LAST    : end of file before its end marker," +
                                  std::string(6, ' ') + "12 values dropped ***"),
            std::string::npos)
      << outcome_.console;
  // Text lines only at the end of a file: nothing was dropped, nothing is said.
  got = read_all(decade_series(true, "A", 1900, {1}) + "Trailing notes\n", kRw);
  EXPECT_EQ(got.size(), 2u);
  EXPECT_EQ(outcome_.console, "");
  EXPECT_EQ(read_all("", kRw)[0].count, kNoSeries);
}

TEST_F(TreeRingFormats, CompactSeries) {
  // A title line, then a header that begins "N  ": the title (and ID) stay the line before.
  std::string s = compact_mark("CMP00001 Compact site title") + "\n" +
                  compact_header("N ", 5, 1801, "(10F8.2)") + "\n" +
                  "    1.25    2.50   -3.00  400.00    0.01\n";
  // A header that begins otherwise is the title itself; a values format cut to eight
  // characters that loses its ")" makes the line no header.
  s += compact_mark("Ignored title") + "\n" + compact_header("X ", 3, 1900, "(10F10.3)") + "\n" +
       compact_header("HD", 3, -5, "(3F5.1)") + "\n" + "  1.0  2.0  3.0\n";
  s += decade_series(true, "DEC", 1900, {5});
  const auto got = read_all(s, kRw);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].id, "CMP00001");
  EXPECT_EQ(got[0].title, compact_mark("CMP00001 Compact site title"));
  EXPECT_EQ(got[0].first, 1801);
  EXPECT_EQ(got[0].values, (std::vector<float>{1.25f, 2.5f, -3.0f, 400.0f, 0.01f}));
  EXPECT_EQ(got[1].id, "HD");
  EXPECT_EQ(got[1].first, -5);
  EXPECT_EQ(got[1].values, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(got[1].title.substr(0, 10), "HD       3");
  EXPECT_EQ(got[2].id, "DEC");  // a decade series after compact ones
  EXPECT_EQ(got[2].counter, 3);
}

// Values that do not read: the console says so, the series keeps its header's count and first
// year, and the values not reached are 0 (not what an earlier series left there).
TEST_F(TreeRingFormats, CompactValuesThatDoNotRead) {
  const std::string first = compact_mark("FIRST") + "\n" +
                            compact_header("N ", 4, 1700, "(4F5.1)") + "\n" +
                            "  9.0  9.0  9.0  9.0\n";
  auto got =
      read_all(first + compact_mark("BAD") + "\n" + compact_header("N ", 4, 1800, "(4F5.1)") +
                   "\n" + "  1.0  2.0  x.x  4.0\n",
               kRw);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[1].count, 4);
  EXPECT_EQ(got[1].first, 1800);
  EXPECT_EQ(got[1].values[3], 0.0f);
  EXPECT_NE(outcome_.console.find(">> Sbr DATAR:  Error reading data"), std::string::npos);

  got = read_all(compact_mark("SHORT") + "\n" + compact_header("N ", 6, 1800, "(3F5.1)") + "\n" +
                     "  1.0  2.0  3.0\n",
                 kRw);
  EXPECT_EQ(got[0].count, 6);
  EXPECT_EQ(got[0].values, (std::vector<float>{1, 2, 3, 0, 0, 0}));
  EXPECT_NE(outcome_.console.find(">> Sbr DATAR:  Unexpected end reading data"), std::string::npos);
  EXPECT_EQ(got[1].count, kNoSeries);

  // No header before the end of the file.
  got = read_all(compact_mark("NOHEADER") + "\nmore text\n", kRw);
  EXPECT_EQ(got[0].count, kNoSeries);
}

// A header whose count exceeds what a series may hold stops the run instead of reading past
// the values array.
TEST_F(TreeRingFormats, CompactCountBeyondCapacityStops) {
  read_all(compact_mark("HUGE") + "\n" + compact_header("N ", 9000000, 1, "(10F8.2)") + "\n", kRw);
  EXPECT_TRUE(outcome_.stopped);
  EXPECT_NE(outcome_.console.find("*** Series HUGE     has more than 8252500 values ***"),
            std::string::npos)
      << outcome_.console;
}

// Fault mended: a decade file whose lines end with a lone CR (old Mac files) read as one line,
// so no series was found. Its series read as the same file with line feeds gives them, ring
// widths and indices alike, also with CR LF.
TEST_F(TreeRingFormats, CarriageReturnLineEndsReadAsLineFeeds) {
  for (const bool rw : {true, false}) {
    const std::string lf = decade_series(rw, "ABC01", 1743, ramp_ints(101, 60)) +
                           decade_series(rw, "ABC002", 1800, ramp_ints(300, 50));
    const auto expected = read_all(lf, rw ? kRw : kIx);
    ASSERT_EQ(expected.size(), 3u);
    for (const std::string line_end : {"\r", "\r\n"}) {
      std::string other;
      for (const char c : lf) other += c == '\n' ? line_end : std::string(1, c);
      const auto got = read_all(other, rw ? kRw : kIx);
      ASSERT_EQ(got.size(), expected.size()) << rw << outcome_.console;
      for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].id, expected[k].id);
        EXPECT_EQ(got[k].first, expected[k].first);
        EXPECT_EQ(got[k].count, expected[k].count);
        EXPECT_EQ(got[k].values, expected[k].values);
      }
    }
  }
}

}  // namespace
}  // namespace tavik::test
