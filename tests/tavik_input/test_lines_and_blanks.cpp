// Lines that do not follow their years, fields left blank and words among the values, in the
// monthly climate, series and casewise readers: a line out of place, a blank where a value
// stands or a monthly line whose values do not read ends the run (exit status 3) naming the
// file, the line and the series; a blank monthly value is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "climate_fixture.h"

namespace tavik::test {
namespace {

class LinesAndBlanks : public ClimateTest {};

// Monthly lines of dataset 1 for the given years, in the given order.
std::string climate_years(const std::vector<int>& years) {
  std::string out = "Station\n";
  for (int y : years) {
    std::vector<float> v;
    for (int m = 1; m <= 12; ++m) v.push_back(climate_value(1, y, m));
    out += climate_line(y, v);
  }
  return out;
}

// Values of series stored five to a line in f6.1: series s (from 1), value i is s*100 + i.
std::string series_lines(int s, int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) {
    char field[16];
    std::snprintf(field, sizeof field, "%6.1f", static_cast<float>(s * 100 + i));
    out += field;
    if (i % 5 == 0 || i == n) out += "\n";
  }
  return out;
}

// `text` with the line `with` inserted before its line `at` (from 0).
std::string with_line(const std::string& text, std::size_t at, const std::string& with) {
  std::size_t p = 0;
  for (std::size_t k = 0; k < at; ++k) p = text.find('\n', p) + 1;
  return text.substr(0, p) + with + text.substr(p);
}

const std::string kClimate = "3\n0\n1\n1\n000000100000\n";
const std::string kTwoSeries = "4\n\n2\nY\n1901\n1910\n(5f6.1)\n";
const std::string kCases = "5\n\n1\n3\n3\n1901\n(4x,3f6.2)\n";

// A data file that a reader refuses: its text, the answers and the message.
struct RefusedFile {
  const char* what;
  std::string text;
  std::string input;
  std::string message;  // after "*** data.txt, line "
};

TEST_F(LinesAndBlanks, ReadersRefuseLinesOutOfPlaceAndBlankFields) {
  const std::string two_series = series_lines(1, 10) + series_lines(2, 10);
  // The line of 1903 with a word for a missing month (once the silent end of the dataset).
  const std::string line_1903 = climate_years({1903}).substr(8);
  const std::string na_1903 = "1903   NA" + line_1903.substr(9);
  const std::string m_1903 = line_1903.substr(0, 24) + "    M" + line_1903.substr(29);
  const RefusedFile cases[] = {
      {"climate: a year left out", climate_years({1901, 1902, 1904, 1905}), kClimate,
       "4, climate dataset 1: year 1904 found where 1903 was expected (after 1902)"},
      {"climate: a year repeated", climate_years({1901, 1902, 1902, 1903}), kClimate,
       "4, climate dataset 1: year 1902 found where 1903 was expected (after 1902)"},
      {"climate: lines swapped", climate_years({1901, 1903, 1902, 1904}), kClimate,
       "3, climate dataset 1: year 1903 found where 1902 was expected (after 1901)"},
      {"climate: a blank year field",
       with_line(climate_years({1901, 1902}), 3, "     " + climate_years({1903}).substr(12)),
       kClimate,
       "4, climate dataset 1: the year field is blank where 1903 was expected (after 1902)"},
      {"climate: NA for a missing month",
       climate_years({1901, 1902}) + na_1903 + climate_years({1904}).substr(8), kClimate,
       "4, climate dataset 1: the line of year 1903 does not read under (i4,12f5.1): '" +
           na_1903.substr(0, 60) +
           "...' ***\n*** Write a missing month as -99.9 or leave its field blank: a word "
           "such as NA or M is no value ***\n"},
      {"climate: M for a missing month under a typed format", climate_years({1901, 1902}) + m_1903,
       "3\n0\n1\n5\n(i4,12f5.1)\n000000100000\n",
       "4, climate dataset 1: the line of year 1903 does not read under (i4,12f5.1): '1903"},
      {"series: a blank line inside a series", with_line(two_series, 3, "\n"), kTwoSeries,
       "4, series 2, year 1906: the field is blank where a value stands"},
      {"series: a blank field", with_line(two_series, 1, "   1.0         3.0   4.0   5.0\n"),
       kTwoSeries, "2, series 1, year 1907: the field is blank where a value stands"},
      {"series: one ending early under the same years", series_lines(1, 10) + series_lines(2, 8),
       kTwoSeries, "4, series 2, year 1909: the field is blank where a value stands"},
      {"series: an extra line in the first series",
       with_line(two_series, 1, "   9.0   9.0   9.0   9.0   9.0\n"), kTwoSeries,
       "5, after series 2: a line of values after the last series (a series has more lines "
       "than its years, or the file more series than 2)"},
      {"series: an extra line before a short last line",
       with_line(series_lines(1, 8) + series_lines(2, 8), 1, "   9.0   9.0   9.0   9.0   9.0\n"),
       "4\n\n2\nY\n1901\n1908\n(5f6.1)\n",
       "2, series 1: the line holds a value after the series' last year 1908"},
      {"casewise: one column fewer than declared",
       "1901  1.00  2.00\n1902  1.00  2.00\n1903  1.00  2.00\n", kCases,
       "1, variable 3 of case 1: the field is blank where a value stands"},
      {"casewise: a blank field", "1901  1.00  2.00  3.00\n1902  1.00        3.00\n", kCases,
       "2, variable 2 of case 2: the field is blank where a value stands"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("data.txt", c.text);
    expect_read_refused(c.input + "\n\n", "*** data.txt, line " + c.message);
  }
}

// Fault mended: a word in the first data line of a dataset (NA, M) made it one more header
// line, and the dataset began a year late in silence. A line in front of the first data line
// whose year field holds the year before and whose twelve monthly fields hold one cell each is
// a data line that does not read: the run stops naming it. Header lines that begin with a year
// (a period, a place) stay header lines.
TEST_F(LinesAndBlanks, AWordInTheFirstDataLineIsNoHeaderLine) {
  const std::string line_1901 = climate_years({1901}).substr(8);
  const std::string na_1901 = "1901   NA" + line_1901.substr(9);
  const std::string m_1901 = line_1901.substr(0, 24) + "    M" + line_1901.substr(29);
  std::string all_na = "1901";
  for (int m = 1; m <= 12; ++m) all_na += "   NA";
  const std::string later = climate_years({1902, 1903}).substr(8);
  const RefusedFile refused[] = {
      {"NA in the first data line", "Station\n" + na_1901 + later, kClimate,
       "2, climate dataset 1: the line of year 1901 does not read under (i4,12f5.1): '" +
           na_1901.substr(0, 60) +
           "...' ***\n*** Write a missing month as -99.9 or leave its field blank: a word "
           "such as NA or M is no value ***\n"},
      {"M in the first two data lines, a typed format",
       "Station\n" + m_1901 + "1902" + m_1901.substr(4) + climate_years({1903}).substr(8),
       "3\n0\n1\n5\n(i4,12f5.1)\n000000100000\n",
       "3, climate dataset 1: the line of year 1902 does not read under (i4,12f5.1): '1902"},
      {"NA for every month, after two header lines",
       "Station\nTemperature\n" + all_na + "\n" + later, kClimate,
       "3, climate dataset 1: the line of year 1901 does not read under (i4,12f5.1)"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    write_file("data.txt", c.text);
    expect_read_refused(c.input + "\n\n", "*** data.txt, line " + c.message);
  }
  for (const std::string header : {"1901-2000 Station X", "1900-2000 Station X", "1900 Bern",
                                   "1900-2000 Bern 450 m", "2 stations, monthly means"}) {
    SCOPED_TRACE(header);
    write_file("data.txt", header + "\n" + line_1901 + later);
    const ClimateSet r = round_trip(kClimate + "\n");
    EXPECT_EQ(r.record.first_year, 1901);
    EXPECT_EQ(r.record.n_years, 3);
  }
}

// A monthly field left blank, or a line that ends after June, is a missing value: replaced by
// the mean of the other years and listed, never a zero.
TEST_F(LinesAndBlanks, BlankMonthsAreMissingValues) {
  const std::string full = climate_years({1901, 1902, 1903});
  const std::string july_1902 = climate_years({1902}).substr(8);
  for (const std::string& line :
       {july_1902.substr(0, 34) + "     " + july_1902.substr(39), july_1902.substr(0, 34) + "\n"}) {
    std::string text = full;
    const std::size_t p = text.find(july_1902);
    text.replace(p, july_1902.size(), line);
    write_file("data.txt", text);
    const ClimateSet r = round_trip(kClimate + "\n");
    ASSERT_EQ(r.record.n_years, 3);
    const float mean = (climate_value(1, 1901, 7) + climate_value(1, 1903, 7)) / 2.0f;
    EXPECT_EQ(r.column(0),
              (std::vector<float>{climate_value(1, 1901, 7), mean, climate_value(1, 1903, 7)}));
    EXPECT_NE(read_file("listing.txt")
                  .find("         Var   1   missing values replaced by mean in years:\n"
                        "          1902\n"),
              std::string::npos);
  }
}

// Blank lines between series hold no values and are passed over; a line after the last series
// that does not read as values (the title of a series not asked for) is no fault.
TEST_F(LinesAndBlanks, BlankLinesBetweenSeriesAndATitleAfterTheLast) {
  write_file("data.txt", series_lines(1, 10) + "\n\n" + series_lines(2, 10) + "\nThird series\n" +
                             series_lines(3, 10));
  const ClimateSet r = read_set(kTwoSeries + "\n", false);
  ASSERT_FALSE(r.outcome.stopped || r.outcome.fatal) << r.outcome.console;
  ASSERT_EQ(r.record.n_vars, 2);
  EXPECT_EQ(r.column(1)[0], 201.0f);
  EXPECT_EQ(r.column(1)[9], 210.0f);
}

// Fault mended: lines with TABs or commas under the fixed columns of a format were read as
// other values with exit status 0 (monthly climate written with TABs or commas, casewise and
// series data with TABs, a decimal comma in a TAB cell), and so was a field that held parts of
// two numbers. Each stops the run naming the file, the line and the column, with the format.
TEST_F(LinesAndBlanks, TabsAndCommasUnderFixedColumns) {
  std::string tab_months = "1951";
  std::string comma_months = "1951";
  for (int m = 1; m <= 12; ++m) {
    const std::string v = std::to_string(10 + m) + ".5";
    tab_months += "\t" + v;
    comma_months += "," + v;
  }
  const std::string tabs = ": write the values in its columns, without TABs or commas ***\n";
  const RefusedFile cases[] = {
      {"climate with TABs", "Station\n" + tab_months + "\n", kClimate,
       "2, column 6: the cell '11.5' does not lie whole in one field of the format ***\n *** "
       "Each value must lie whole in one field of the format (i4,12f5.1)" +
           tabs},
      {"climate with commas", "Station\n" + comma_months + "\n", kClimate,
       "2, column 5: a field of the format holds no value before the cell '11.5' ***\n *** "
       "Each value must lie whole in one field of the format (i4,12f5.1)" +
           tabs},
      {"climate: a decimal comma in a TAB cell", "Station\n1951\t1,1\t2,1\n",
       "3\n0\n1\n5\n(i4,4x,12f8.0)\n000000100000\n",
       "2, column 7: '1,1' has a decimal comma; write numbers with a decimal point ***\n"},
      {"casewise with TABs", "1901\t5.47\t4.89\t1.71\n", "5\n\n1\n3\n1\n1901\n(4x,3f7.2)\n",
       "1, column 6: the cell '5.47' does not lie whole in one field of the format ***\n *** "
       "Each value must lie whole in one field of the format (4x,3f7.2)" +
           tabs},
      {"casewise: a field across two numbers", "1901   1.50   2.50   3.50\n",
       "5\n\n1\n3\n1\n1901\n(4x,3f6.2)\n",
       "1, column 11: the field of columns 11-16 holds '0   2.', not one number ***\n *** Each "
       "value must lie whole in one field of the format (4x,3f6.2) ***\n"},
      {"series with TABs", "Site\n10.5\t11.25\t12.5\t13.5\t14.5\n", "4\n\n1\n1901\n1905\n(5f6.1)\n",
       "2, column 6: the cell '11.25' does not lie whole in one field of the format ***\n *** "
       "Each value must lie whole in one field of the format (5f6.1)" +
           tabs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("data.txt", c.text);
    const ClimateSet r = read_set(c.input + "\n\n", false);
    EXPECT_TRUE(r.outcome.stopped);
    EXPECT_EQ(r.outcome.stop_kind, textio::StopKind::Failed);
    EXPECT_NE(r.outcome.console.find("\n *** data.txt, line " + c.message), std::string::npos)
        << r.outcome.console;
  }
}

}  // namespace
}  // namespace tavik::test
