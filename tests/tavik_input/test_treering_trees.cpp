// readit with tree-ring data (kinds 1 and 2): the reading of every series, header coordinates
// and the tree coordinates file, the common period dialogue in interactive and replay mode,
// retention of the series that cover the period, limits and the listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "tavik/input/readit.h"
#include "tavik/input/trees.h"
#include "test_treering_lines.h"

namespace tavik::test {
namespace {


// Values of a ring-width ramp as stored: hundredths times 0.01.
std::vector<float> widths(int start, int n) {
  std::vector<float> v;
  for (int k = 0; k < n; ++k) v.push_back(static_cast<float>(start + k) * 0.01f);
  return v;
}

class ReaditTreeRings : public InputTest {
 protected:
  SetResult read_set(const std::string& input, bool replay, int max_years = 2500,
                     int max_vars = 3301) {
    SetResult r;
    Matrix<float> work;
    r.outcome = run(input, replay, [&] {
      readit(r.x, work, r.record, 'c', max_years, max_vars, kDataUnit, 6, replay ? 'Y' : 'N',
             r.coords);
    });
    return r;
  }

  // The interactive run, then the replay of its log: the same record, values, labels and
  // coordinates, and the log used up exactly.
  SetResult round_trip(const std::string& input, int max_years = 2500) {
    SetResult a = read_set(input, false, max_years);
    EXPECT_FALSE(a.outcome.stopped) << a.outcome.console;
    EXPECT_FALSE(a.outcome.fatal) << a.outcome.fatal_message;
    const std::string tree_coords = read_file(kTreeCoordsFile);
    SetResult b = read_set("", true, max_years);
    EXPECT_FALSE(b.outcome.stopped) << b.outcome.console;
    EXPECT_FALSE(b.outcome.fatal) << b.outcome.fatal_message;
    EXPECT_FALSE(log_left_over_);
    EXPECT_EQ(b.outcome.console.find("==>"), std::string::npos);
    EXPECT_EQ(read_file(kTreeCoordsFile), tree_coords);
    EXPECT_EQ(a.record.data_kind, b.record.data_kind);
    EXPECT_EQ(a.record.first_year, b.record.first_year);
    EXPECT_EQ(a.record.n_years, b.record.n_years);
    EXPECT_EQ(a.record.n_vars, b.record.n_vars);
    for (int j = 0; j < a.record.n_vars && j < b.record.n_vars; ++j) {
      EXPECT_EQ(a.column(j), b.column(j)) << "series " << j;
      EXPECT_EQ(a.label(j), b.label(j));
      EXPECT_EQ(a.coords(j, 0), b.coords(j, 0));
      EXPECT_EQ(a.coords(j, 1), b.coords(j, 1));
    }
    return a;
  }

  bool console_has(const SetResult& r, const std::string& text) const {
    return r.outcome.console.find(text) != std::string::npos;
  }
};

// Three Pell-headed series covering 1600-1980, 1650-2000 and 1700-1990.
const std::string kPell1 = pell_title("Site one Pell header", " 35", "30", "-105", "15");
const std::string kPell2 = pell_title("Site two Pell header", " 40", " 0", " -99", "30");
const std::string kPell3 = pell_title("Site three Pell header", "-12", "45", "  20", " 6");
std::string three_pell_series() {
  return kPell1 + "\n" + decade_series(true, "PELL01", 1600, ramp_ints(100, 381)) + kPell2 + "\n" +
         decade_series(true, "PELL02", 1650, ramp_ints(200, 351)) + kPell3 + "\n" +
         decade_series(true, "PELL03", 1700, ramp_ints(300, 291));
}

TEST_F(ReaditTreeRings, FullCommonPeriodWithPellHeaders) {
  write_file("data.txt", three_pell_series());
  const SetResult r = round_trip("1\n1\n\n");
  EXPECT_EQ(r.record.data_kind, 1);
  EXPECT_EQ(r.record.first_year, 1700);
  EXPECT_EQ(r.record.n_years, 281);
  ASSERT_EQ(r.record.n_vars, 3);
  EXPECT_EQ(r.column(0), widths(200, 281));
  EXPECT_EQ(r.column(1), widths(250, 281));
  EXPECT_EQ(r.column(2), widths(300, 281));
  EXPECT_EQ(r.label(1), "PELL02   " + kPell2);
  EXPECT_EQ(r.coords(0, 0), -105.0f - 15.0f / 60.0f);
  EXPECT_EQ(r.coords(0, 1), 35.5f);
  EXPECT_EQ(r.coords(1, 0), -99.5f);
  EXPECT_EQ(r.coords(1, 1), 40.0f);
  EXPECT_FLOAT_EQ(r.coords(2, 0), 20.1f);
  EXPECT_EQ(r.coords(2, 1), -12.75f);

  const std::vector<std::string> log{
      at(" Raw ring width option:", 35, "   1"),
      at(" Pell tree-ring headers:", 38, "1"),
      at(" Tree-ring coordinates format:", 35, "Pell tree-ring headers"),
      at(" Common period okay:", 38, "y"),
  };
  EXPECT_EQ(rtrimmed(lines_of(read_file("log.txt"))), log);

  const std::vector<std::string> coords_file{
      "     Lon     Lat    Series headers",
      "  -105.25   35.50   PELL01   " + kPell1,
      "   -99.50   40.00   PELL02   " + kPell2,
      "    20.10  -12.75   PELL03   " + kPell3,
  };
  EXPECT_EQ(rtrimmed(lines_of(read_file(kTreeCoordsFile))), coords_file);

  const std::vector<std::string> listing{
      "",
      at("         Pell tree-ring headers read in: ", 55, "1"),
      at("         Tree-ring coordinates format: ", 55, "Pell tree-ring headers"),
      "",
      std::string(9, ' ') + "  1  PELL01    1600  1980   381 Years  " + kPell1,
      std::string(9, ' ') + "  2  PELL02    1650  2000   351 Years  " + kPell2,
      std::string(9, ' ') + "  3  PELL03    1700  1990   291 Years  " + kPell3,
      "",
      "         Tree-ring series retained for modeling:",
      "",
      std::string(9, ' ') + "    1    1  1700  1980   PELL01   " + kPell1,
      std::string(9, ' ') + "    2    2  1700  1980   PELL02   " + kPell2,
      std::string(9, ' ') + "    3    3  1700  1980   PELL03   " + kPell3,
      "",
      at("         Tree-ring data type:", 45, "ring widths"),
      at("         Data format:", 45, "tucson trl"),
      at("         Common first year:", 45, "1700"),
      at("         Common last year:", 45, "1980"),
      at("         Number of years:", 45, " 281"),
      at("         Number of series:", 45, "   3"),
  };
  EXPECT_EQ(rtrimmed(lines_of(read_file("listing.txt"))), listing);

  EXPECT_TRUE(console_has(r, "\n Number of tree-ring series read:     3\n"));
  EXPECT_TRUE(console_has(r, at("\n Full common period:", 28, "1700-1980   281 years\n")));
  EXPECT_TRUE(console_has(r, "\n Is this common period okay? y/n" + std::string(12, ' ') + "==> "));
  EXPECT_TRUE(console_has(r, at(" Selected common period:", 27, "1700-1980   281 years\n")));
  EXPECT_TRUE(console_has(
      r, "\n Tree-ring series retained for modeling:\n    1    1  1700  1980   PELL01"));
}

// Answer N with the years 1700-1990 (after a "B" at the new last year): the first series is
// dropped and the other two move to variables 1 and 2 with their labels and coordinates.
// Indices with ITRDB headers: the coordinates and the title are on the second text line.
TEST_F(ReaditTreeRings, TypedPeriodDropsSeriesAndItrdbHeaders) {
  std::string data;
  const struct {
    const char* id;
    int first;
    int n;
    const char* lat_deg;
    const char* lon_deg;
  } series[] = {{"ITR001", 1600, 381, " 50", "-120"},
                {"ITR002", 1650, 351, " -0", "  -0"},
                {"ITR003", 1700, 291, "-33", " 150"}};
  for (const auto& s : series)
    data +=
        std::string("First header line of ") + s.id + "\n" +
        itrdb_title(std::string("Second header line ") + s.id, s.lat_deg, "30", s.lon_deg, "45") +
        "\n" + decade_series(false, s.id, s.first, ramp_ints(1000, s.n));
  write_file("data.txt", data);
  const SetResult r = round_trip("2\n2\nN\n1650\nB\n1700\n1990\n");
  EXPECT_EQ(r.record.data_kind, 2);
  EXPECT_EQ(r.record.first_year, 1700);
  EXPECT_EQ(r.record.n_years, 291);
  ASSERT_EQ(r.record.n_vars, 2);
  EXPECT_EQ(r.column(0)[0], 1050 * 0.001f);
  EXPECT_EQ(r.column(1)[290], 1290 * 0.001f);
  EXPECT_EQ(r.label(0).substr(0, 34), "ITR002   Second header line ITR002");
  EXPECT_EQ(r.label(1).substr(0, 9), "ITR003   ");
  // "-0" degrees are not negative: the minutes are added.
  EXPECT_EQ(r.coords(0, 1), 0.5f);
  EXPECT_EQ(r.coords(0, 0), 0.75f);
  EXPECT_EQ(r.coords(1, 1), -33.5f);
  EXPECT_EQ(r.coords(1, 0), 150.75f);

  const std::vector<std::string> log{
      at(" Tree-ring index option:", 35, "   2"),
      at(" ITRDB tree-ring headers:", 38, "2"),
      at(" Tree-ring coordinates format:", 35, "ITRDB tree-ring headers"),
      at(" Common period okay:", 38, "N"),
      at(" new first year:", 35, "1700"),
      at(" New last year:", 35, "1990"),
  };
  EXPECT_EQ(rtrimmed(lines_of(read_file("log.txt"))), log);
  // The tree coordinates file holds every series read, the dropped one too.
  const std::vector<std::string> file = lines_of(read_file(kTreeCoordsFile));
  ASSERT_EQ(file.size(), 4u);
  EXPECT_EQ(file[1].substr(0, 36), "  -120.75   50.50   ITR001   Second ");
  EXPECT_TRUE(console_has(r, "    1    2  1700  1990   ITR002"));
  EXPECT_TRUE(console_has(r, "    2    3  1700  1990   ITR003"));
  const std::string listing = read_file("listing.txt");
  EXPECT_NE(listing.find(at("         Tree-ring data type:", 45, "ring indices")),
            std::string::npos);
}

// A blank answer and any answer other than N or n accept the full period; the log keeps the
// answer as typed (a blank as "y").
TEST_F(ReaditTreeRings, AnswersThatAcceptTheFullPeriod) {
  write_file("data.txt", three_pell_series());
  for (const std::string answer : {"", "Y", "x", "yes"}) {
    const SetResult r = round_trip("1\n0\n" + answer + "\n");
    EXPECT_EQ(r.record.first_year, 1700) << answer;
    EXPECT_EQ(r.record.n_vars, 3);
    const std::string logged = answer.empty() ? "y" : answer.substr(0, 1);
    EXPECT_EQ(rtrimmed(lines_of(read_file("log.txt"))).back(),
              at(" Common period okay:", 38, logged));
  }
}

// Years that do not convert are asked again; "/" at any of the three questions ends the run.
TEST_F(ReaditTreeRings, YearsAskedAgainAndStops) {
  write_file("data.txt", three_pell_series());
  const SetResult r = round_trip("1\n0\nn\nB\n17x0\n1700\nlast\n1980\n");
  EXPECT_EQ(r.record.n_years, 281);
  EXPECT_EQ(r.record.n_vars, 3);
  for (const char* input : {"1\n0\n/\n", "1\n0\nn\n/\n", "1\n0\nn\n1700\n/\n"}) {
    const SetResult s = read_set(input, false);
    EXPECT_TRUE(s.outcome.stopped) << input;
    EXPECT_EQ(s.outcome.stop_text, " ");
  }
}

// A typed last year before the typed first year would leave a period of no years: it is asked
// again.
TEST_F(ReaditTreeRings, TypedPeriodOfNoYearsIsAskedAgain) {
  write_file("data.txt", three_pell_series());
  const SetResult r = round_trip("1\n0\nn\n1900\n1800\n1980\n");
  EXPECT_EQ(r.record.n_years, 81);
  EXPECT_EQ(r.record.n_vars, 3);
  EXPECT_TRUE(console_has(r, "*** Last year must not be before the first year ***"));
  EXPECT_TRUE(console_has(r, at(" Selected common period:", 27, "1900-1980    81 years")));
}

// A series in 0.001 mm (end marker -9999) beside one in 0.01 mm: both in mm in the set, the
// precision listed under the series measured in thousandths; a blank line after the last
// series is no data.
TEST_F(ReaditTreeRings, ThousandthsSeriesBesideHundredths) {
  write_file("data.txt",
             "Fine site\n" + decade_series(true, "FINE01", 1901, {1234, 2345, 3456, -9999}, false) +
                 "Coarse site\n" + decade_series(true, "COARSE01", 1901, {123, 234, 345}) + "\n");
  const SetResult r = round_trip("1\n0\n\n");
  ASSERT_EQ(r.record.n_vars, 2);
  EXPECT_EQ(r.record.first_year, 1901);
  EXPECT_EQ(r.record.n_years, 3);
  EXPECT_EQ(r.column(0), (std::vector<float>{1234 * 0.001f, 2345 * 0.001f, 3456 * 0.001f}));
  EXPECT_EQ(r.column(1), (std::vector<float>{123 * 0.01f, 234 * 0.01f, 345 * 0.01f}));
  EXPECT_FALSE(console_has(r, "end marker"));
  const std::vector<std::string> listing = rtrimmed(lines_of(read_file("listing.txt")));
  const std::string precision =
      "              Measured in 0.001 mm (end marker -9999): values stored in mm";
  ASSERT_GE(listing.size(), 6u);
  const auto at_series = std::find(listing.begin(), listing.end(),
                                   "           1  FINE01    1901  1903     3 Years  Fine site");
  ASSERT_NE(at_series, listing.end()) << read_file("listing.txt");
  EXPECT_EQ(*(at_series + 1), precision);
  EXPECT_EQ(std::count(listing.begin(), listing.end(), precision), 1);
}

// A series longer than the set's years keeps its last max_years values; the listing line
// still shows its whole span.
TEST_F(ReaditTreeRings, LongSeriesKeepsItsLastYears) {
  write_file("data.txt",
             "Long series title\n" + decade_series(true, "LONG", 1701, ramp_ints(1, 250)) +
                 "Short series title\n" + decade_series(true, "SHORT", 1800, ramp_ints(5000, 151)));
  const SetResult r = round_trip("1\n0\n\n", 200);
  EXPECT_EQ(r.record.first_year, 1800);
  EXPECT_EQ(r.record.n_years, 151);
  EXPECT_EQ(r.column(0), widths(100, 151));
  EXPECT_TRUE(console_has(r,
                          "\n    *** Series length  250 exceeds maximum allowed ( 200) ***\n"
                          "            *** Only the last  200 years are saved ***\n\n"));
  EXPECT_NE(read_file("listing.txt").find("  1  LONG      1701  1950   250 Years  Long series"),
            std::string::npos);

  // Only the last years are kept, so a period before them keeps neither series: it is asked
  // again.
  const SetResult s = round_trip("1\n0\nN\n1720\n1900\nB\n1760\n1900\n", 200);
  EXPECT_TRUE(console_has(s, "*** No variable covers the whole period 1720-1900 ***"));
  EXPECT_EQ(s.record.n_vars, 1);
  EXPECT_EQ(s.column(0), widths(60, 141));
}

TEST_F(ReaditTreeRings, MoreSeriesThanVariablesStops) {
  write_file("data.txt", three_pell_series());
  const SetResult r = read_set("1\n0\n", false, 2500, 2);
  EXPECT_TRUE(r.outcome.stopped);
  const std::string message = "*** Number of series exceeds maximum allowed (    2) ***";
  EXPECT_TRUE(console_has(r, "\n    " + message + "\n\n"));
  EXPECT_NE(read_file("listing.txt").find("\n         " + message + "\n"), std::string::npos);
  // Exactly max_vars series are read.
  EXPECT_FALSE(read_set("1\n0\n\n", false, 2500, 3).outcome.stopped);
}

// A series whose first value is its end marker ends the reading: the series after it are not
// read.
TEST_F(ReaditTreeRings, SeriesWithoutValuesEndsTheReading) {
  write_file("data.txt", decade_series(true, "A", 1900, ramp_ints(1, 20)) +
                             decade_series(true, "EMPTY", 1905, {}) +
                             decade_series(true, "C", 1900, ramp_ints(1, 20)));
  const SetResult r = round_trip("1\n0\n\n");
  EXPECT_EQ(r.record.n_vars, 1);
  EXPECT_TRUE(console_has(r, " Number of tree-ring series read:     1"));
}

// `text` with column 8 of every line taken out: a line written with an ID of up to 7
// characters, "C003    -2696 ..." or "LEA101  1846 ...", as the data banks write it.
std::string without_column_8(const std::string& text) {
  std::string out;
  for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    out += text.substr(at, 7) + text.substr(at + 8, end - at - 8) + "\n";
  }
  return out;
}

// Files in the data banks' layouts are listed on their own years: years in columns 8-11 after
// a 6-character ID, a third header line that ends in column 8 (no series of year 0). (Their
// years before -999, from column 8, are refused: tavik's files cannot hold them.)
TEST_F(ReaditTreeRings, DataBankLayoutsListedOnTheirYears) {
  write_file("data.txt", without_column_8(decade_series(true, "LEA101", 1846, ramp_ints(290, 25))) +
                             "PFU    1 Site name\nPFU    2 Somewhere\nPFU    3\n" +
                             decade_series(true, "PFU01", 1848, ramp_ints(100, 127)));
  read_set("1\n0\n", false);
  const std::vector<std::string> listing = rtrimmed(lines_of(read_file("listing.txt")));
  for (const std::string line : {"  1  LEA101    1846  1870    25 Years",
                                 "  2  PFU01     1848  1974   127 Years  PFU    1 Site name"})
    EXPECT_NE(std::find(listing.begin(), listing.end(), std::string(9, ' ') + line), listing.end())
        << line;
}

// A file without a series has no period: the run ends with a message instead of showing the
// starting bounds.
TEST_F(ReaditTreeRings, NoSeriesEndsTheRun) {
  for (const char* data : {"", "Only a heading\nand a note\n"}) {
    write_file("data.txt", data);
    const SetResult r = read_set("1\n0\n", false);
    EXPECT_TRUE(r.outcome.stopped);
    EXPECT_TRUE(console_has(r, "*** No tree-ring series read from the data file ***"));
    EXPECT_FALSE(console_has(r, "Full common period"));
  }
}

// "12" at the data-kind menu selects ring widths (only the first character counts).
TEST_F(ReaditTreeRings, FirstCharacterOfTheKindCounts) {
  write_file("data.txt", three_pell_series());
  const SetResult r = round_trip("12\n0\n\n");
  EXPECT_EQ(r.record.data_kind, 1);
}

// Without header coordinates no tree coordinates file is written; coordinates of a coordinates
// file move with the retained series.
TEST_F(ReaditTreeRings, CoordinatesFileFollowsRetainedSeries) {
  write_file("data.txt", three_pell_series());
  write_file("coords.txt", "-101.0 31.0\n-102.0 32.0\n-103.0 33.0\n");
  const SetResult r = round_trip("1\n3\ncoords.txt\n\nn\n1700\n1990\n");
  ASSERT_EQ(r.record.n_vars, 2);
  EXPECT_EQ(r.coords(0, 0), -102.0f);
  EXPECT_EQ(r.coords(1, 1), 33.0f);
  EXPECT_FALSE(std::filesystem::exists(kTreeCoordsFile));
  const SetResult s = round_trip("1\n0\n\n");
  EXPECT_EQ(s.coords(2, 0), 0.0f);
  EXPECT_FALSE(std::filesystem::exists(kTreeCoordsFile));
}

// Point k of a coordinates file belongs to series k of the file: a point fewer than the series
// read once left the last series at (0, 0), a point more was ignored. Either ends the run.
TEST_F(ReaditTreeRings, CoordinatesFileMustHoldOnePointPerSeries) {
  write_file("data.txt", three_pell_series());
  for (const char* points :
       {"-101.0 31.0\n-102.0 32.0\n", "-101.0 31.0\n-102.0 32.0\n-103.0 33.0\n-104.0 34.0\n"}) {
    write_file("coords.txt", points);
    const SetResult r = read_set("1\n3\ncoords.txt\n\n\n", false);
    EXPECT_TRUE(r.outcome.stopped && r.outcome.stop_kind == textio::StopKind::Failed);
    const std::string message = "*** coords.txt: the coordinates file holds " +
                                std::to_string(lines_of(points).size()) +
                                " points for 3 tree-ring series: it must hold one point for each"
                                " ***";
    EXPECT_TRUE(console_has(r, "\n " + message + "\n")) << r.outcome.console;
    EXPECT_NE(read_file("listing.txt").find("\n         " + message + "\n"), std::string::npos);
  }
}

// A header coordinate that is not a number is a fatal I/O error.
TEST_F(ReaditTreeRings, HeaderFieldNotANumberIsFatal) {
  write_file("data.txt", pell_title("Site with bad header", "abc", "30", "-105", "15") + "\n" +
                             decade_series(true, "BAD", 1900, {1}));
  const SetResult r = read_set("1\n1\n", false);
  EXPECT_TRUE(r.outcome.fatal);
}

// Compact series among decade ones: values stored as read, the compact title as the label.
TEST_F(ReaditTreeRings, CompactSeriesAmongDecadeSeries) {
  write_file("data.txt", decade_series(false, "DEC1", 1900, ramp_ints(900, 30)) +
                             compact_mark("CMPCT001 Compact title") + "\n" +
                             compact_header("N ", 12, 1905, "(6F8.3)") + "\n" +
                             "   1.000   2.000   3.000   4.000   5.000   6.000\n"
                             "   7.000   8.000   9.000  10.000  11.000  12.000\n");
  const SetResult r = round_trip("2\n0\n\n");
  EXPECT_EQ(r.record.first_year, 1905);
  EXPECT_EQ(r.record.n_years, 12);
  ASSERT_EQ(r.record.n_vars, 2);
  EXPECT_EQ(r.column(1)[11], 12.0f);
  EXPECT_EQ(r.column(0)[0], 905 * 0.001f);
  EXPECT_EQ(r.label(1).substr(0, 31), "CMPCT001 CMPCT001 Compact title");
}

}  // namespace
}  // namespace tavik::test
