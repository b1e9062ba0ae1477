// readit with data stored by series: the dialogue in interactive and replay mode, the answer
// log and listing, title lines and unreadable lines, the common period and the kept series.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "tavik/input/readit.h"

namespace tavik::test {
namespace {

// One series' values in "(5f6.1)" lines.
std::string f61_lines(const std::vector<float>& v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    char field[16];
    std::snprintf(field, sizeof field, "%6.1f", v[i]);
    out += field;
    if (i % 5 == 4 || i + 1 == v.size()) out += "\n";
  }
  return out;
}

std::vector<float> ramp(float start, int n) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(start + static_cast<float>(i));
  return v;
}


class ReaditSeries : public InputTest {
 protected:
  SetResult read_set(const std::string& input, bool replay, int max_years = 200,
                     int max_vars = 3301, const std::string& old_log = "log.txt") {
    SetResult r;
    Matrix<float> work;
    r.outcome = run(
        input, replay,
        [&] {
          readit(r.x, work, r.record, 'c', max_years, max_vars, kDataUnit, 6, replay ? 'Y' : 'N',
                 r.coords);
        },
        old_log);
    return r;
  }

  // The interactive run, then the replay of its log: same record, values, labels, coordinates.
  SetResult round_trip(const std::string& input) {
    SetResult a = read_set(input, false);
    EXPECT_FALSE(a.outcome.stopped) << a.outcome.console;
    EXPECT_FALSE(a.outcome.fatal) << a.outcome.fatal_message;
    SetResult b = read_set("", true);
    EXPECT_FALSE(b.outcome.stopped) << b.outcome.console;
    EXPECT_FALSE(b.outcome.fatal) << b.outcome.fatal_message;
    EXPECT_FALSE(log_left_over_);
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
};

TEST_F(ReaditSeries, SameYearsWithTitlesLogListingAndReplay) {
  write_file("data.txt", "Series A title\n" + f61_lines(ramp(1, 10)) + "Series B title\n" +
                             f61_lines(ramp(11, 10)) + "Series C title\n" +
                             f61_lines(ramp(21, 10)));
  // Kind 4, no coordinates, 3 series, same years, 1901-1910, a blank accepts the period.
  const SetResult r = round_trip("4\n\n3\nY\n1901\n1910\n(5f6.1)\n\n");
  EXPECT_EQ(r.record.data_kind, 4);
  EXPECT_EQ(r.record.first_year, 1901);
  EXPECT_EQ(r.record.n_years, 10);
  EXPECT_EQ(r.record.n_vars, 3);
  EXPECT_EQ(r.column(0), ramp(1, 10));
  EXPECT_EQ(r.column(2), ramp(21, 10));
  EXPECT_EQ(r.label(1), "Series B title");

  const std::vector<std::string> log{
      at(" Sequential data option:", 35, "   4"),
      at(" No series coordinates data:", 38, "0"),
      at(" Series coordinates format:", 35, "None"),
      at(" Number of series:", 35, "    3"),
      at(" Same years and format", 38, "Y"),
      at(" First year:", 35, "1901"),
      at(" Last year:", 35, "1910"),
      at(" Data format:", 35, "(5f6.1)"),
      at(" COMMON PERIOD OKAY:", 38, "Y"),
  };
  EXPECT_EQ(rtrimmed(lines_of(read_file("log.txt"))), log);

  const std::vector<std::string> listing{
      at("         No series coordinates read in: ", 55, "0"),
      at("         Series coordinates format:", 55, "None"),
      "",
      "         Data titles:",
      "         Series     1: Series A title",
      "         Series     2: Series B title",
      "         Series     3: Series C title",
      "",
      at("         Data type:", 45, "time series"),
      at("         First year:", 45, "1901"),
      at("         Last year:", 45, "1910"),
      at("         Number of years:", 45, "  10"),
      at("         Data format:", 45, "(5f6.1)"),
      at("         Number of series:", 45, "   3"),
      "",
      "         Common period of retained series: 1901 - 1910",
      "         Number of retained series:     3",
  };
  EXPECT_EQ(rtrimmed(lines_of(read_file("listing.txt"))), listing);
  EXPECT_NE(r.outcome.console.find("    3 Series of length   10 read in"), std::string::npos);
  EXPECT_NE(r.outcome.console.find("Common period is 1901-1910    10 years"), std::string::npos);
}

// Different years per series (answer N), "B" at the format going back to the last year, and a
// common period changed by the user with "B" at the new last year.
TEST_F(ReaditSeries, DifferentYearsAndAChangedCommonPeriod) {
  write_file("data.txt", f61_lines(ramp(0, 10)) + f61_lines(ramp(103, 4)));
  const SetResult r = round_trip(
      "4\n0\n2\nN\n"
      "1900\n1950\nB\n1909\n(5f6.1)\n"  // series 1: the last year corrected after "B"
      "1903\n1906\n(5f6.1)\n"
      "n\n1903\nB\n1904\n1905\n");
  EXPECT_EQ(r.record.first_year, 1904);
  EXPECT_EQ(r.record.n_years, 2);
  EXPECT_EQ(r.record.n_vars, 2);
  EXPECT_EQ(r.column(0), (std::vector<float>{4, 5}));
  EXPECT_EQ(r.column(1), (std::vector<float>{104, 105}));

  const std::vector<std::string> log = rtrimmed(lines_of(read_file("log.txt")));
  const std::vector<std::string> series_rows(log.begin() + 3, log.end());
  const std::vector<std::string> expected{
      at(" Number of series:", 35, "    2"),
      at(" Same years and format", 38, "N"),
      " Series     1:",
      at(" First year:", 35, "1900"),
      at(" Last year:", 35, "1909"),
      at(" Data format:", 35, "(5f6.1)"),
      " Series     2:",
      at(" First year:", 35, "1903"),
      at(" Last year:", 35, "1906"),
      at(" Data format:", 35, "(5f6.1)"),
      at(" COMMON PERIOD OKAY:", 38, "n"),
      at(" NEW FIRST YEAR:", 35, "1904"),
      at(" NEW LAST YEAR:", 35, "1905"),
  };
  EXPECT_EQ(series_rows, expected);
  const std::string listing = read_file("listing.txt");
  EXPECT_NE(listing.find("\n         Series   2:\n"), std::string::npos);
  EXPECT_NE(listing.find(at("         Number of years:", 45, "   4")), std::string::npos);
}

// A dropped series takes nothing along: the third series moves to column 2 with its own title
// and its own coordinates (point 3 of the coordinates file), not those of the second.
TEST_F(ReaditSeries, CoordinatesFollowRetainedSeries) {
  write_file("coords.txt", "-101.0 31.0\n-102.0 32.0\n-103.0 33.0\n");
  write_file("data.txt", "T1\n" + f61_lines(ramp(0, 10)) + "T2\n" + f61_lines(ramp(105, 5)) +
                             "T3\n" + f61_lines(ramp(200, 10)));
  const SetResult r = round_trip(
      "4\n1\ncoords.txt\n\n3\nX\n"  // an answer other than Y or N: every series, no headings
      "1900\n1909\n(5f6.1)\n1905\n1909\n(5f6.1)\n1900\n1909\n(5f6.1)\n"
      "N\n1900\n1909\n");
  ASSERT_EQ(r.record.n_vars, 2);
  EXPECT_EQ(r.label(0), "T1");
  EXPECT_EQ(r.label(1), "T3");
  EXPECT_EQ(r.column(1), ramp(200, 10));
  EXPECT_EQ(r.coords(0, 0), -101.0f);
  EXPECT_EQ(r.coords(1, 0), -103.0f);
  EXPECT_EQ(r.coords(1, 1), 33.0f);
  EXPECT_EQ(read_file("log.txt").find("Series     1:"), std::string::npos);
}

// Two text lines in front of a series: the first is its title, the second is passed over, and
// the console and listing say so.
TEST_F(ReaditSeries, TitleLineAndALinePassedOver) {
  write_file("data.txt", "Title of the one series\nsecond text line\n" + f61_lines(ramp(1, 5)));
  const SetResult r = round_trip("4\n\n1\n1901\n1905\n(5f6.1)\ny\n");
  EXPECT_EQ(r.label(0), "Title of the one series");
  EXPECT_EQ(r.column(0), ramp(1, 5));
  EXPECT_NE(r.outcome.console.find("unreadable line passed over"), std::string::npos);
  EXPECT_NE(r.outcome.console.find("second text line"), std::string::npos);
  EXPECT_NE(read_file("listing.txt").find("unreadable line passed over: second text line"),
            std::string::npos);
  // One series: the same-years question is not asked.
  EXPECT_EQ(read_file("log.txt").find("Same years"), std::string::npos);
}

// A wrong format: the title line and four more fail, the sixth failing line is shown, the
// format is asked again and reading resumes after that line. The log holds the group asked
// again, and the replay takes it from there.
TEST_F(ReaditSeries, SixthFailureAsksTheFormatAgain) {
  std::string bad;
  for (int k = 0; k < 5; ++k) bad += "   1.5   2.5   3.5   4.5   5.5\n";
  write_file("data.txt", "The title\n" + bad + f61_lines(ramp(1, 10)));
  const SetResult r = round_trip("4\n\n1\n1901\n1910\n(5i6)\n(5f6.1)\ny\n");
  EXPECT_EQ(r.label(0), "The title");
  EXPECT_EQ(r.column(0), ramp(1, 10));
  EXPECT_NE(r.outcome.console.find("*** Read format error in series     1 ***"), std::string::npos);
  const std::string listing = read_file("listing.txt");
  EXPECT_NE(listing.find("         *** Read format error in series     1 ***"), std::string::npos);
  const std::vector<std::string> log = rtrimmed(lines_of(read_file("log.txt")));
  ASSERT_EQ(log.size(), 11u);
  EXPECT_EQ(log[6], at(" Data format:", 35, "(5i6)"));
  EXPECT_EQ(log[7], at(" First year:", 35, "1901"));
  EXPECT_EQ(log[9], at(" Data format:", 35, "(5f6.1)"));
}

// A format without a data descriptor fails before it reads a line. The line before the
// series (the last values of series 1) must not become series 2's title or be reported as
// dropped values; the format is asked again and series 2 is read from its first line.
TEST_F(ReaditSeries, FormatWithoutDataDescriptorTakesNoLineAsTitle) {
  write_file("data.txt", "T1\n" + f61_lines(ramp(1, 5)) + f61_lines(ramp(11, 5)));
  const SetResult r = round_trip(
      "4\n\n2\nN\n1901\n1905\n(5f6.1)\n1901\n1905\n(1x)\n(5f6.1)\n\n");
  ASSERT_EQ(r.record.n_vars, 2);
  EXPECT_EQ(r.label(0), "T1");
  EXPECT_EQ(r.label(1), "");
  EXPECT_EQ(r.column(1), ramp(11, 5));
  EXPECT_NE(r.outcome.console.find("*** Read format error in series     2 ***"), std::string::npos);
  EXPECT_EQ(r.outcome.console.find("values dropped"), std::string::npos) << r.outcome.console;
  EXPECT_EQ(read_file("listing.txt").find("values dropped"), std::string::npos);
}

TEST_F(ReaditSeries, EndOfFileEndsTheRun) {
  write_file("data.txt", f61_lines(ramp(1, 5)));
  const SetResult r = read_set("4\n\n2\ny\n1901\n1905\n(5f6.1)\n", false);
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_EQ(r.outcome.stop_text, " ");
  EXPECT_NE(r.outcome.console.find("    *** END OF FILE ENCOUNTERED ***"), std::string::npos);
  EXPECT_NE(read_file("listing.txt").find("         *** END OF FILE ENCOUNTERED ***"),
            std::string::npos);
}

// An unreadable line in the middle of a series' values still becomes its title (and the read
// starts again after it), but the values dropped before it are reported.
TEST_F(ReaditSeries, UnreadableLineAmongValuesIsReported) {
  write_file("data.txt", "   1.0   2.0   3.0   4.0   5.0\nbad line\n" + f61_lines(ramp(6, 5)) +
                             f61_lines(ramp(11, 10)) + f61_lines(ramp(21, 5)));
  const SetResult r = read_set("4\n\n2\nY\n1901\n1910\n(5f6.1)\n\n", false);
  EXPECT_FALSE(r.outcome.stopped) << r.outcome.console;
  EXPECT_EQ(r.label(0), "bad line");
  const std::string dropped = "*** Series     1: values dropped from this line on ***";
  EXPECT_NE(r.outcome.console.find(dropped), std::string::npos) << r.outcome.console;
  EXPECT_NE(read_file("listing.txt").find(dropped), std::string::npos);
  EXPECT_NE(read_file("listing.txt").find("   1.0   2.0   3.0   4.0   5.0"), std::string::npos);
}

TEST_F(ReaditSeries, CountAndLengthChecks) {
  write_file("data.txt", f61_lines(ramp(1, 5)));
  // "0" and a letter are asked again; a count above the capacity ends the run.
  SetResult r = read_set("4\n\n0\nx\n3\n", false, 200, 2);
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_NE(r.outcome.console.find("*** Number of series must be >0 ***"), std::string::npos);
  EXPECT_NE(r.outcome.console.find("*** Number of series too large (>    2 series) ***"),
            std::string::npos);
  // A series longer than the matrix.
  r = read_set("4\n\n1\n1801\n2000\n", false, 100);
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_NE(r.outcome.console.find("*** Series length too long (> 100 years) ***"),
            std::string::npos);
  // A negative first year is asked again; "/" at a year stops without a message.
  r = read_set("4\n\n1\n-5\n/\n", false);
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_EQ(r.outcome.console.find("***"), std::string::npos);
}

// Edited logs: a count above the capacity or a series longer than the matrix must not be
// read into the arrays.
TEST_F(ReaditSeries, ReplayedCountOrLengthAboveCapacityIsRefused) {
  write_file("data.txt", f61_lines(ramp(1, 5)));
  const std::string head = at(" Sequential data option:", 35, "   4") + "\n" +
                           at(" No series coordinates data:", 38, "0") + "\n" +
                           at(" Series coordinates format:", 35, "None") + "\n";
  write_file("big.txt", head + at(" Number of series:", 35, "    3") + "\n");
  SetResult r = read_set("", true, 200, 2, "big.txt");
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_NE(r.outcome.console.find("*** Number of series too large (>    2 series) ***"),
            std::string::npos);

  write_file("long.txt", head + at(" Number of series:", 35, "    1") + "\n" +
                             at(" First year:", 35, "1700") + "\n" + at(" Last year:", 35, "2000") +
                             "\n" + at(" Data format:", 35, "(5f6.1)") + "\n");
  r = read_set("", true, 200, 3301, "long.txt");
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_NE(r.outcome.console.find("*** Series length too long (> 200 years) ***"),
            std::string::npos);
}

}  // namespace
}  // namespace tavik::test
