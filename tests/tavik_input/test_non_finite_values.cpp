// Values that are not finite numbers (NaN, infinities, overflows, which the text layer reads as
// values) in every kind of data file and in the coordinates files: the run ends early (exit
// status 3), naming the file, the record and the series on the console and in the listing.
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
    std::string message;  // after "*** <file>, record "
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
    const ClimateSet r = read_set(c.input, false);
    EXPECT_TRUE(r.outcome.stopped);
    EXPECT_EQ(r.outcome.stop_kind, textio::StopKind::Failed);
    const std::string message =
        "*** " + c.file + ", record " + c.message + " is not a finite number ***";
    EXPECT_NE(r.outcome.console.find("\n " + message + "\n"), std::string::npos)
        << r.outcome.console;
    EXPECT_NE(read_file("listing.txt").find("\n         " + message + "\n"), std::string::npos)
        << read_file("listing.txt");
  }
}

}  // namespace
}  // namespace tavik::test
