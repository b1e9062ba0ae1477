// Values that are not finite numbers (NaN, infinities, overflows, which the text layer reads as
// values) or too large, in every kind of data file and in the coordinates files, and header
// latitudes beyond the poles: the run ends early (exit status 3), naming the file, the line
// and the series on the console and in the listing.
#include <gtest/gtest.h>

#include <string>

#include "climate_fixture.h"
#include "input_fixture.h"
#include "test_treering_lines.h"

namespace tavik::test {
namespace {

class NonFiniteValues : public ClimateTest {};

TEST_F(NonFiniteValues, EndTheRunNamingFileRecordAndSeries) {
  const struct {
    const char* what;
    std::string file;  // the file that holds the value ("data.txt" or "pts.txt")
    std::string text;
    std::string input;
    std::string message;  // after "*** <file>, line "
  } cases[] = {
      {"series, second line of its values", "data.txt",
       "T\n   1.0   2.0   3.0   4.0   5.0\n   6.0   NaN   8.0   9.0  10.0\n",
       "4\n\n1\n1901\n1910\n(5f6.1)\n", "3, series 1: NaN"},
      {"series 2, first value", "data.txt",
       "   1.0   2.0   3.0   4.0   5.0\n  -Inf   2.0   3.0   4.0   5.0\n",
       "4\n\n2\nY\n1901\n1905\n(5f6.1)\n", "2, series 2: -Infinity"},
      {"series, an overflow", "data.txt", "T\n   1.01.0e39\n", "4\n\n1\n1901\n1902\n(2f6.1)\n",
       "2, series 1: Infinity"},
      {"casewise", "data.txt", "Title\n   1.0   2.0\n   3.0   NaN\n   5.0   6.0\n",
       "5\n\n1\n2\n3\n1901\n(2f6.1)\n", "3, variable 2 of case 2: NaN"},
      {"monthly climate", "data.txt",
       "Station\n" + climate_line(1901, std::vector<float>(12, 1.0f)) + "1902" +
           std::string("  1.0  1.0  1.0  1.0  NaN") + std::string(35, ' ') + "\n",
       "3\n0\n1\n1\n00001\n", "3, climate dataset 1, month 5: NaN"},
      {"climate header coordinates", "data.txt",
       place("Station", 36, "  NaN") + "\n" + climate_line(1901, std::vector<float>(12, 1.0f)),
       "3\n1\n1\n1\n00001\n", "1, climate dataset 1, header latitude: NaN"},
      {"compact tree-ring series", "data.txt",
       compact_mark("CMP00001 compact title") + "\n" + compact_header("N ", 3, 1801, "(3F8.2)") +
           "\n" + "    1.00     Inf    3.00\n",
       "1\n0\n", "3, series CMP00001: Infinity"},
      {"tree-ring header coordinates", "data.txt",
       pell_title("Site", "NaN", "30", "-105", "15") + "\n" +
           decade_series(true, "PELL01", 1900, ramp_ints(100, 5)),
       "1\n1\n", "1, series 1, header latitude: NaN"},
      {"coordinates file, free form", "pts.txt", "1.0 2.0\n3.0\nnan\n", "4\n1\npts.txt\n\n",
       "3, point 2 (latitude): NaN"},
      {"coordinates file, typed format", "pts.txt", "    1.00    2.00\n     Inf    4.00\n",
       "4\n1\npts.txt\n(2f8.2)\n", "2, point 2 (longitude): Infinity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("data.txt", "");
    write_file(c.file, c.text);
    expect_read_refused(
        c.input, "*** " + c.file + ", line " + c.message + " is not a finite number ***\n");
  }
}

// A finite value too large for the arithmetic (the fill values of gridded products, 1e30 or
// 9.96921e36) is refused like NaN. In monthly climate data a value at or below the missing flag
// is missing, however large: only the values taken as data are checked.
TEST_F(NonFiniteValues, FillValuesTooLargeEndTheRun) {
  const struct {
    const char* what;
    std::string file;
    std::string text;
    std::string input;
    std::string message;  // after "*** <file>, line "
  } cases[] = {
      {"series", "data.txt", "T\n   1.01.0e30\n", "4\n\n1\n1901\n1902\n(2f6.1)\n",
       "2, series 1: 1.0000E+30"},
      {"casewise", "data.txt", "     1.0     2.0\n     3.0 -1.0e30\n",
       "5\n\n1\n2\n2\n1901\n(2f8.1)\n", "2, variable 2 of case 2: -1.0000E+30"},
      {"monthly climate", "data.txt",
       "Station\n" + climate_line(1901, std::vector<float>(12, 1.0f)) + "1902" +
           std::string("  1.0  1.0  1.0  1.01.e30") + std::string(35, ' ') + "\n",
       "3\n0\n1\n1\n00001\n", "3, climate dataset 1, month 5: 1.0000E+30"},
      {"compact tree-ring series", "data.txt",
       compact_mark("CMP00001 compact title") + "\n" + compact_header("N ", 3, 1801, "(3F8.2)") +
           "\n" + "    1.00  1.0e30    3.00\n",
       "1\n0\n", "3, series CMP00001: 1.0000E+30"},
      {"coordinates file", "pts.txt", "1.0 2.0\n3.0 9.96921e36\n", "4\n1\npts.txt\n\n",
       "2, point 2 (latitude): 9.9692E+36"},
      {"tree-ring header coordinates", "data.txt",
       decade_series(true, "PELL01", 1900, ramp_ints(100, 5)) +
           pell_title("Site", " 35", "30", "1e30", "15") + "\n" +
           decade_series(true, "PELL02", 1900, ramp_ints(100, 5)),
       "1\n1\n", "2, series 2, header longitude: 1.0000E+30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("data.txt", "");
    write_file(c.file, c.text);
    expect_read_refused(c.input, "*** " + c.file + ", line " + c.message +
                                     " is too large a value (largest magnitude 1.0E+15) ***\n");
  }

  // A fill value below the missing flag is a missing month.
  write_file("data.txt", "Station\n" + climate_line(1901, std::vector<float>(12, 1.0f)) +
                             "1902  1.0  1.0  1.0  1.0-1.e30" + std::string(35, ' ') + "\n" +
                             climate_line(1903, std::vector<float>(12, 3.0f)));
  const ClimateSet r = read_set("3\n0\n1\n1\n00001\n\n", false);
  ASSERT_FALSE(r.outcome.stopped || r.outcome.fatal) << r.outcome.console;
  EXPECT_EQ(r.column(0), (std::vector<float>{1.0f, 2.0f, 3.0f}));
}

// A header latitude beyond the poles (the columns of another header layout, or a typing
// slip) ends the run like one of a coordinates file; the poles themselves are latitudes.
TEST_F(NonFiniteValues, HeaderLatitudesBeyondThePolesEndTheRun) {
  const std::string scpdsi = place("Station", 36, "-90.5") + "    -105.5\n";
  const struct {
    const char* what;
    std::string text;
    std::string input;
    std::string message;  // after "*** data.txt, line "; empty: read
  } cases[] = {
      {"Pell header", pell_title("Site", " 95", "30", "-105", "15"), "1\n1\n",
       "1, series 1, header: latitude 95.50"},
      {"Pell header, minutes past the pole", pell_title("Site", "-89", "75", "-105", "15"),
       "1\n1\n", "1, series 1, header: latitude -90.25"},
      {"Pell header at the pole", pell_title("Site", " 89", "60", "-105", "15"), "1\n1\n", ""},
      {"ITRDB header", "ITRDB01 1 Site\n" + itrdb_title("ITRDB01 2", "123", " 0", "-105", "15"),
       "1\n2\n", "2, series 1, header: latitude 123.00"},
      {"climate scPDSI header", scpdsi + climate_line(1901, std::vector<float>(12, 1.0f)),
       "3\n1\n1\n1\n00001\n", "1, climate dataset 1, header: latitude -90.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool tree_rings = c.input[0] == '1';
    write_file("data.txt",
               c.text + (tree_rings ? "\n" + decade_series(true, "SITE01", 1900, {1, 2}) : ""));
    if (c.message.empty()) {
      const ClimateSet r = read_set(c.input + "\n", false);
      EXPECT_FALSE(r.outcome.stopped || r.outcome.fatal) << r.outcome.console;
      EXPECT_EQ(r.coords(0, 1), 90.0f);
      continue;
    }
    expect_read_refused(c.input, "*** data.txt, line " + c.message +
                                     " is not within -90..90 ***\n*** the coordinate source "
                                     "must name the header layout the file uses ***\n");
  }
}

}  // namespace
}  // namespace tavik::test
