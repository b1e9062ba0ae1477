// readit with monthly climate data: the dialogue in both modes, the answer log and listing,
// formats, header lines, the common interval, retention, missing values and heads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "climate_fixture.h"
#include "tavik/input/heads.h"

namespace tavik::test {
namespace {

using Climate = ClimateTest;

std::vector<float> values_of(int d, int first, int last, int month) {
  std::vector<float> v;
  for (int y = first; y <= last; ++y) v.push_back(climate_value(d, y, month));
  return v;
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST_F(Climate, OneDatasetOfSingleMonthsLogListingAndReplay) {
  write_file("data.txt", climate_dataset("Station one", 1, 1901, 1910));
  // Kind 3, no coordinates, 1 dataset (no same-format question), format 1, May to August,
  // a blank keeps the common interval.
  ClimateSet r = round_trip("3\n0\n1\n1\n00001111\n\n");
  EXPECT_EQ(r.record.data_kind, 3);
  EXPECT_EQ(r.record.first_year, 1901);
  EXPECT_EQ(r.record.n_years, 10);
  EXPECT_EQ(r.record.n_vars, 4);
  EXPECT_EQ(r.record.n_climate_datasets, 1);
  EXPECT_EQ(r.record.first_mask_position, 5);
  for (int v = 0; v < 4; ++v) EXPECT_EQ(r.column(v), values_of(1, 1901, 1910, 5 + v));
  EXPECT_EQ(r.label(0), "Station one");

  const std::vector<std::string> log = rtrimmed(lines_of(read_file("log.txt")));
  ASSERT_GE(log.size(), 3u);
  const std::vector<std::string> rows(log.begin() + 3, log.end());
  const std::vector<std::string> expected{
      at(" Number of climate datasets", 35, "   1"),
      at(" Same format & climate mask", 38, "y"),
      at(" Climate format option:", 38, "1"),
      at(" Selected data format:", 35, "(i4/i5,12f5.1)"),
      " Climate mask:",
      " JFMAMJJASONDJFMAMJJASONDJFMAMJJASONDJFMAMJJASONDJFMAMJJASOND",
      " 00001111",
      at(" Change common interval", 38, "N"),
      at(" Common first year", 35, "1901"),
      at(" Common last year", 35, "1910"),
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(log[0], at(" Climate data option:", 35, "   3"));

  const std::vector<std::string> listing = rtrimmed(lines_of(read_file("listing.txt")));
  ASSERT_GE(listing.size(), 2u);
  const std::vector<std::string> list_rows(listing.begin() + 2, listing.end());
  const std::vector<std::string> expected_listing{
      "",
      at("         Number of climate datasets:", 42, "   1"),
      at("         Same format & climate mask:", 45, "y"),
      at("         Climate format option:", 45, "1"),
      at("         Selected data format:", 45, "(i4/i5,12f5.1)"),
      "         Climate mask:",
      "         JFMAMJJASONDJFMAMJJASONDJFMAMJJASONDJFMAMJJASONDJFMAMJJASOND",
      "         00001111",
      "",
      "         DATA TITLE:",
      "         Station one",
      "",
      at("         Common first year:", 42, "1901"),
      at("         Common last year:", 42, "1910"),
      at("         Number of datasets retained:", 43, "  1"),
  };
  EXPECT_EQ(list_rows, expected_listing);

  const std::string& console = r.outcome.console;
  EXPECT_TRUE(r.has(at(" How many climate datasets (max =  3301)", 45, "==> ")));
  EXPECT_TRUE(r.has("\n Some possible climate data formats are:\n"
                    "   1. (i4/i5,12f5.1) e.g. Temperature\n"
                    "   2. (i4/i5,12f5.2) e.g. Precipitation\n"
                    "   3. (i4/i5,12f6.1) e.g. Sealevel pressure\n"
                    "   4. (i5,2x,12f5.1) giss Temperature data\n"
                    "   5. (enter your own?) e.g. any monthly data\n"
                    "   Enter format number (h for help)         ==> "));
  EXPECT_TRUE(r.has("\n The maximum number of climate variables per dataset is 60000\n\n"
                    " Enter the climate mask (h for help, / to exit):\n\n"
                    " JFMAMJJASONDJFMAMJJASONDJFMAMJJASONDJFMAMJJASONDJFMAMJJASOND\n>"));
  EXPECT_TRUE(r.has(" Maximum coverage: 1901 1910   10 years\n"
                    " Common interval:  1901 1910   10 years\n"));
  EXPECT_TRUE(r.has(at("\n Change the common interval? Y/N", 46, "==> ")));
  EXPECT_TRUE(r.has(at(" Number of datasets retained:", 43, "  1\n")));
  EXPECT_TRUE(r.has(" Number of climate data sets read:      1\n"
                    " Total number of climate variables:     4\n"));
  EXPECT_EQ(count_of(console, "Same format & climate mask for all?"), 0);

  heads(r.record.var_labels, r.record.n_vars, r.record.n_climate_datasets,
        r.record.first_mask_position);
  EXPECT_EQ(r.label(0), "cMay climate");
  EXPECT_EQ(r.label(3), "cAug climate");
}

// Three datasets 1901-2000, 1911-1990 and 1951-2010 under a one-year mask.
class ThreeDatasets : public Climate {
 protected:
  void SetUp() override {
    Climate::SetUp();
    write_file("data.txt", climate_dataset("First 1901-2000", 1, 1901, 2000) +
                               climate_dataset("Second 1911-1990", 2, 1911, 1990) +
                               climate_dataset("Third 1951-2010", 3, 1951, 2010));
  }
};

TEST_F(ThreeDatasets, CommonIntervalKeepsAllCutToIt) {
  ClimateSet r = round_trip("3\n0\n3\ny\n1\n00001111\nN\n");
  EXPECT_TRUE(r.has(" Maximum coverage: 1901 2010  110 years\n"
                    " Common interval:  1951 1990   40 years\n"));
  EXPECT_EQ(r.record.first_year, 1951);
  EXPECT_EQ(r.record.n_years, 40);
  EXPECT_EQ(r.record.n_vars, 12);
  EXPECT_EQ(r.record.n_climate_datasets, 3);
  for (int d = 1; d <= 3; ++d) {
    EXPECT_EQ(r.column(4 * (d - 1)), values_of(d, 1951, 1990, 5)) << d;
    EXPECT_EQ(r.column(4 * (d - 1) + 3), values_of(d, 1951, 1990, 8)) << d;
  }
  EXPECT_EQ(r.label(2), "Third 1951-2010");
  EXPECT_TRUE(r.has(at(" Same format & climate mask for all? y/n", 45, "==> ")));
}

TEST_F(ThreeDatasets, ChangedIntervalSkipsDatasetsThatDoNotCoverIt) {
  ClimateSet r = round_trip("3\n0\n3\n\n1\n00001111\ny\n1905\n1990\n");
  EXPECT_EQ(r.record.first_year, 1905);
  EXPECT_EQ(r.record.n_years, 86);
  EXPECT_EQ(r.record.n_vars, 4);
  EXPECT_EQ(r.record.n_climate_datasets, 1);
  EXPECT_EQ(r.column(0), values_of(1, 1905, 1990, 5));
  EXPECT_TRUE(r.has(std::string(" Climate record # 2 has been skipped\n Second 1911-1990\n"
                                " Climate record # 3 has been skipped\n Third 1951-2010\n") +
                    at(" Number of datasets retained:", 43, "  1\n")));
  const std::string listing = read_file("listing.txt");
  EXPECT_NE(listing.find("\n         Climate record # 2 has been skipped\n"
                         "         Second 1911-1990\n"),
            std::string::npos);
  const std::vector<std::string> log = rtrimmed(lines_of(read_file("log.txt")));
  const std::vector<std::string> tail(log.end() - 3, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{at(" Change common interval", 38, "y"),
                                            at(" Common first year", 35, "1905"),
                                            at(" Common last year", 35, "1990")}));
}

// New years outside the maximum coverage, that do not read, or a last year before the first
// are asked again; a "/" keeps the year in force.
TEST_F(ThreeDatasets, NewYearsAskedAgainUntilTheyFit) {
  ClimateSet r = round_trip("3\n0\n3\ny\n1\n00001111\nY\n1800\nabc\n1905\n1904\n2011\n/\n");
  EXPECT_EQ(count_of(r.outcome.console, "    New first year: "), 3);
  EXPECT_EQ(count_of(r.outcome.console, "    New last year:  "), 3);
  EXPECT_EQ(r.record.first_year, 1905);
  EXPECT_EQ(r.record.n_years, 86);  // "/" kept the common last year 1990
}

// Each variable carries its dataset's point: the four months of the first dataset kept, then
// the four of the second.
TEST_F(Climate, KeptDatasetsTakeTheirLabelsAndHeaderCoordinates) {
  // The van der Schrier scPDSI header: latitude in columns 36-40, longitude in 45-50.
  auto header = [](const std::string& name, const std::string& lat, const std::string& lon) {
    std::string h = name;
    h.resize(35, ' ');
    return h + lat + "    " + lon;
  };
  write_file("data.txt",
             climate_dataset(header("Point A", " 35.5", "-105.5"), 1, 1901, 1950) +
                 climate_dataset(header("Point B", " 36.0", "-106.0"), 2, 1920, 1950) +
                 climate_dataset(header("Point C", " 37.5", "-107.5"), 3, 1901, 1950));
  ClimateSet r = round_trip("3\n1\n3\ny\n1\n00001111\ny\n1901\n1950\n", 3301, false);
  ASSERT_EQ(r.record.n_climate_datasets, 2);
  EXPECT_EQ(r.label(1).substr(0, 7), "Point C");
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(r.coords(v, 0), -105.5f);
    EXPECT_EQ(r.coords(v, 1), 35.5f);
    EXPECT_EQ(r.coords(4 + v, 0), -107.5f);
    EXPECT_EQ(r.coords(4 + v, 1), 37.5f);
  }
  EXPECT_EQ(r.column(4), values_of(3, 1901, 1950, 5));
}

TEST_F(Climate, HeaderCoordinateLayoutsOfSstAndPdsi) {
  struct Case {
    std::string option;
    std::string header;
    float lon, lat;
  };
  const std::vector<Case> cases{
      {"2", " 12.5000 -45.2500 SST cell", -45.25f, 12.5f},
      {"3", "    -5.25  140.75 PDSI point", 140.75f, -5.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    write_file("data.txt", climate_dataset(c.header, 1, 1901, 1905));
    ClimateSet r = read_set("3\n" + c.option + "\n1\n1\n00001111\n\n", false);
    ASSERT_FALSE(r.outcome.stopped) << r.outcome.console;
    EXPECT_EQ(r.coords(0, 0), c.lon);
    EXPECT_EQ(r.coords(0, 1), c.lat);
  }
}

TEST_F(Climate, CoordinatesFileFollowsKeptDatasets) {
  write_file("coords.txt", "-101.0 31.0\n-102.0 32.0\n-103.0 33.0\n");
  write_file("data.txt", climate_dataset("A", 1, 1901, 1950) +
                             climate_dataset("B", 2, 1920, 1950) +
                             climate_dataset("C", 3, 1901, 1950));
  ClimateSet r =
      round_trip("3\n4\ncoords.txt\n\n3\ny\n1\n00001111\ny\n1901\n1950\n", 3301, false);
  ASSERT_EQ(r.record.n_climate_datasets, 2);
  EXPECT_EQ(r.coords(3, 0), -101.0f);
  EXPECT_EQ(r.coords(3, 1), 31.0f);
  EXPECT_EQ(r.coords(4, 0), -103.0f);
  EXPECT_EQ(r.coords(4, 1), 33.0f);
}

TEST_F(Climate, MissingValuesReplacedByTheMeanAndListed) {
  std::string data = "Station with gaps\n";
  std::vector<float> mays;
  for (int y = 1931; y <= 1970; ++y) {
    std::vector<float> v;
    for (int m = 1; m <= 12; ++m) v.push_back(climate_value(1, y, m));
    // May is missing in 1950 and 1951 and in 16 years from 1952 on (two listing lines).
    if (y >= 1950 && y <= 1967) v[4] = -99.9f;
    else mays.push_back(v[4]);
    data += climate_line(y, v);
  }
  write_file("data.txt", data);
  ClimateSet r = round_trip("3\n0\n1\n1\n000011\n\n");
  float sum = 0.0f;
  for (float x : mays) sum += x;
  const float mean = sum / static_cast<float>(mays.size());
  const std::vector<float> may = r.column(0);
  EXPECT_EQ(may[1950 - 1931], mean);
  EXPECT_EQ(may[1967 - 1931], mean);
  EXPECT_EQ(may[0], climate_value(1, 1931, 5));
  EXPECT_EQ(r.column(1), values_of(1, 1931, 1970, 6));
  const std::string listing = read_file("listing.txt");
  EXPECT_NE(listing.find("\n\n         Var   1   missing values replaced by mean in years:\n"
                         "          1950 1951 1952 1953 1954 1955 1956 1957 1958 1959 1960"
                         " 1961 1962 1963 1964\n"
                         "          1965 1966 1967\n"),
            std::string::npos);
  EXPECT_EQ(listing.find("Var   2"), std::string::npos);
}

TEST_F(Climate, DataFormatOptions) {
  struct Case {
    std::string answers;  // format answers
    std::string line1, line2;
    std::vector<float> may;  // May of the two years
  };
  const std::string f51 = "  1.0  2.0  3.0  4.0  5.5  6.0  7.0  8.0  9.0 10.0 11.0 12.0";
  const std::string f52 = "  100  200  300  400 5.25  600  700  800  900 1000 1100 1200";
  const std::string f61 =
      "   1.0   2.0   3.0   4.0-999.5   6.0   7.0   8.0   9.0  10.0  11.0  12.0";
  const std::vector<Case> cases{
      // Option 1: a four-digit year in columns 1-4, then one right-justified in columns 1-5.
      {"1\n", "1901" + f51, " 1902" + f51, {5.5f, 5.5f}},
      // Option 2: an implied decimal point before the last two digits.
      {"2\n", "1901" + f52, "1902" + f52, {5.25f, 5.25f}},
      // Option 3: six-column fields (the missing May is replaced by the mean of none: kept).
      {"3\n", "1901" + f61, " 1902" + f61, {-999.5f, -999.5f}},
      // Option 4: giss, the year in five columns and two blanks.
      {"4\n", " 1901  " + f51, " 1902  " + f51, {5.5f, 5.5f}},
      // A typed format (any other answer, "/" included).
      {"/\n(i4,1x,12f5.1)\n", "1901 " + f51, "1902 " + f51, {5.5f, 5.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    write_file("data.txt", "Header\n" + c.line1 + "\n" + c.line2 + "\n");
    ClimateSet r = round_trip("3\n0\n1\n" + c.answers + "00001\n\n");
    EXPECT_EQ(r.record.n_years, 2);
    EXPECT_EQ(r.record.first_year, 1901);
    EXPECT_EQ(r.column(0), c.may);
  }
  const std::vector<std::string> log = rtrimmed(lines_of(read_file("log.txt")));
  EXPECT_EQ(log[5], at(" Climate format option:", 38, "/"));
  EXPECT_EQ(log[6], at(" User defined format:", 35, "(i4,1x,12f5.1)"));
  EXPECT_EQ(rtrimmed(lines_of(read_file("listing_replay.txt")))[6],
            at("         User defined format:", 45, "(i4,1x,12f5.1)"));
}

TEST_F(Climate, HeaderLinesAndEndOfFile) {
  // Two header lines: the first is the label, the second passed over. The file ends before
  // the third dataset asked.
  write_file("data.txt", "Label line\nsecond header\n" +
                             climate_dataset("x", 1, 1901, 1905).substr(2) +
                             climate_dataset("Next", 2, 1901, 1905));
  ClimateSet r = round_trip("3\n0\n3\ny\n1\n00001111\n\n");
  EXPECT_EQ(r.record.n_climate_datasets, 2);
  EXPECT_EQ(r.label(0), "Label line");
  EXPECT_EQ(r.label(1), "Next");
  EXPECT_TRUE(r.has(" Number of climate data sets read:      2\n"));
}

TEST_F(Climate, SixthHeaderLineEndsTheRun) {
  write_file("data.txt", "h1\nh2\nh3\nh4\nh5\n" + climate_dataset("x", 1, 1901, 1905).substr(2));
  ClimateSet five = read_set("3\n0\n1\n1\n00001111\n\n", false);
  EXPECT_FALSE(five.outcome.stopped) << five.outcome.console;
  EXPECT_EQ(five.label(0), "h1");

  write_file("data.txt", "h1\nh2\nh3\nh4\nh5\nh6\n" + climate_dataset("x", 1, 1901, 1905));
  ClimateSet six = read_set("3\n0\n1\n1\n00001111\n\n", false);
  EXPECT_TRUE(six.outcome.stopped);
  EXPECT_TRUE(six.has("\n    *** TOO MANY READ ERRORS IN SERIES #  1 ***\n\n"));
}

// A blank own format (option 5, then Enter) is listed as an empty text; no line reads under
// it, so the header-line limit ends the run.
TEST_F(Climate, BlankOwnFormat) {
  write_file("data.txt", climate_dataset("Station", 1, 1901, 1910));
  ClimateSet r = read_set("3\n0\n1\n5\n\n00001\n\n", false);
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_TRUE(r.has("*** TOO MANY READ ERRORS IN SERIES #  1 ***")) << r.outcome.console;
  const std::vector<std::string> log = rtrimmed(lines_of(read_file("log.txt")));
  EXPECT_EQ(log[6], " User defined format:");
  const std::vector<std::string> listing = rtrimmed(lines_of(read_file("listing.txt")));
  EXPECT_NE(std::find(listing.begin(), listing.end(), "         User defined format:"),
            listing.end());
}

// A blank line never becomes a year of zeros: after a dataset's data it ends them (the next
// line starts the next dataset), and blank lines in front of a dataset's data (at the start of
// the file, between datasets, after a header line) are passed over.
TEST_F(Climate, BlankLinesAreNoYears) {
  const std::string first = climate_dataset("First", 1, 1901, 1905);
  const std::string second = climate_dataset("Second", 2, 1901, 1905);
  const struct {
    std::string text;
    int n_datasets;
  } cases[] = {{first + "\n", 1},
               {"\n" + first + "\n\n" + second + "\n", 2},
               {"First\n\n" + first.substr(6) + "\n" + second, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    write_file("data.txt", c.text);
    ClimateSet r = round_trip("3\n0\n2\ny\n1\n00001\n\n");
    EXPECT_EQ(r.record.first_year, 1901);
    EXPECT_EQ(r.record.n_years, 5);
    ASSERT_EQ(r.record.n_vars, c.n_datasets);
    EXPECT_EQ(r.label(0), "First");
    for (int d = 0; d < c.n_datasets; ++d)
      EXPECT_EQ(r.column(d).back(), climate_value(d + 1, 1905, 5)) << d;
  }
}

TEST_F(Climate, LaggedMaskLabelsWithTheCurrentYear) {
  write_file("data.txt", climate_dataset("Lagged", 1, 1901, 1950));
  // Prior May-August as one sum, current May-August as one average.
  ClimateSet r = round_trip("3\n0\n1\n1\n00001112000000001113\n\n");
  EXPECT_EQ(r.record.first_year, 1902);
  EXPECT_EQ(r.record.n_years, 49);
  EXPECT_EQ(r.record.n_vars, 2);
  const float prior = climate_value(1, 1901, 5) + climate_value(1, 1901, 6) +
                      climate_value(1, 1901, 7) + climate_value(1, 1901, 8);
  EXPECT_EQ(r.column(0)[0], prior);
  const float current = (climate_value(1, 1902, 5) + climate_value(1, 1902, 6) +
                         climate_value(1, 1902, 7) + climate_value(1, 1902, 8)) /
                        4.0f;
  EXPECT_EQ(r.column(1)[0], current);
  // A leading mask (first calendar year all zeros) labels with the year before the months.
  ClimateSet lead = round_trip("3\n0\n1\n1\n000000000000111\n\n");
  EXPECT_EQ(lead.record.first_year, 1901);
  EXPECT_EQ(lead.record.n_years, 49);
  EXPECT_EQ(lead.record.first_mask_position, 13);
  EXPECT_EQ(lead.column(0)[0], climate_value(1, 1902, 1));
}

TEST_F(Climate, DatasetCountAskedAgain) {
  write_file("data.txt", climate_dataset("A", 1, 1901, 1905));
  ClimateSet r = round_trip("3\n0\n/\n0\n5001\nabc\n\n1\n1\n00001\n\n");
  EXPECT_EQ(count_of(r.outcome.console, "How many climate datasets (max =  3301)"), 6);
  EXPECT_EQ(r.record.n_vars, 1);
}

TEST_F(Climate, SameFormatAnswers) {
  write_file("data.txt", climate_dataset("A", 1, 1901, 1905) + "B\n" +
                             climate_line(1901, std::vector<float>(12, 7.0f), true) +
                             climate_line(1902, std::vector<float>(12, 8.0f), true));
  // "x" asks again; "N": a format and mask per dataset, each under its heading.
  ClimateSet r = round_trip("3\n0\n2\nx\nN\n1\n00001111\n4\n000000000011\n\n");
  EXPECT_EQ(count_of(r.outcome.console, "Same format & climate mask for all? y/n"), 2);
  EXPECT_TRUE(r.has("\n Climate dataset  1:\n\n"));
  EXPECT_TRUE(r.has("\n Climate dataset  2:\n\n"));
  ASSERT_EQ(r.record.n_vars, 6);
  EXPECT_EQ(r.record.first_year, 1901);
  EXPECT_EQ(r.record.n_years, 2);
  EXPECT_EQ(r.record.first_mask_position, 11);  // the mask of the last dataset
  EXPECT_EQ(r.column(4), (std::vector<float>{7.0f, 8.0f}));
  const std::vector<std::string> log = rtrimmed(lines_of(read_file("log.txt")));
  EXPECT_EQ(log[4], at(" Same format & climate mask", 38, "N"));
  EXPECT_EQ(log[5], " Climate dataset  1:");
  EXPECT_EQ(log[11], " Climate dataset  2:");
  EXPECT_EQ(log[13], at(" Selected data format:", 35, "(i5,2x,12f5.1)"));
  EXPECT_NE(read_file("listing.txt").find("\n\n         Climate dataset  2:\n"), std::string::npos);
  // "Y" in capitals is a yes.
  ClimateSet y = round_trip("3\n0\n2\nY\n1\n00001111\n\n");
  EXPECT_EQ(y.record.n_climate_datasets, 2);
  EXPECT_EQ(y.column(4), (std::vector<float>{7.0f, 8.0f}));
}

// Lines skipped in the data preview at the format question are recorded with the option, and
// a replay rewinds and skips the same lines: at the first dataset (a line above its header),
// and at a later dataset, where the preview rewound the file (with 0 skipped the second
// dataset read is the first again, in the run and in its replay).
TEST_F(Climate, PreviewSkipsAreReplayed) {
  write_file("data.txt", "A line to skip\n" + climate_dataset("A", 1, 1901, 1905));
  ClimateSet r = round_trip("3\n0\n1\nh\n1\n1\n00001111\n\n");
  ASSERT_EQ(r.record.n_vars, 4);
  EXPECT_EQ(r.column(0), values_of(1, 1901, 1905, 5));
  EXPECT_EQ(r.label(0), "A");
  std::vector<std::string> log = rtrimmed(lines_of(read_file("log.txt")));
  EXPECT_EQ(log[5], at(at(" Climate format option:", 38, "1"), 41, "Lines skipped: 1"));

  write_file("data.txt", climate_dataset("A", 1, 1901, 1905) + climate_dataset("B", 2, 1901, 1905));
  ClimateSet again = round_trip("3\n0\n2\nN\n1\n00001111\nh\n0\n1\n00001111\n\n");
  ASSERT_EQ(again.record.n_vars, 8);
  EXPECT_EQ(again.column(4), values_of(1, 1901, 1905, 5));
  log = rtrimmed(lines_of(read_file("log.txt")));
  EXPECT_EQ(log[12], at(at(" Climate format option:", 38, "1"), 41, "Lines skipped: 0"));
}

TEST_F(Climate, MaskHelpPagesAndPreview) {
  write_file("data.txt", climate_dataset("A", 1, 1901, 1911));
  ClimateSet r = round_trip("3\n0\n1\nh\n0\n1\nh\ny\nn\n00001\n\n");
  EXPECT_TRUE(r.has(" Snooping in the data file:\n Number of records in the file:   12\n"
                    " First and last 5 lines from the file:\n"));
  EXPECT_TRUE(r.has(" - - - - "));
  EXPECT_TRUE(r.has(" 00001111111111111111\n"));  // page 1
  EXPECT_TRUE(r.has(" 00001112111211121112\n"));  // page 2
  EXPECT_FALSE(r.has(" 00003333111311133333\n"));  // page 3 not reached
  EXPECT_EQ(count_of(r.outcome.console, "\n    More help? Y/N: "), 2);
  EXPECT_EQ(count_of(r.outcome.console, "Enter the climate mask"), 2);
  EXPECT_EQ(r.record.n_vars, 1);
  // All five pages: the last ends with its closing line.
  write_file("data.txt", climate_dataset("A", 1, 1901, 1911));
  ClimateSet all = read_set("3\n0\n1\n1\nH\n\ny\nY\nx\n00001\n\n", false);
  EXPECT_TRUE(all.has(" 0000111100000000000000000\n"));
  EXPECT_TRUE(all.has("    I hope this is enough information to help you out.\n\n"));
  EXPECT_EQ(count_of(all.outcome.console, "More help? Y/N: "), 4);
}

TEST_F(Climate, MaskStopsTheRun) {
  write_file("data.txt", climate_dataset("A", 1, 1901, 1905));
  ClimateSet slash = read_set("3\n0\n1\n1\n/\n", false);
  EXPECT_TRUE(slash.outcome.stopped);
  EXPECT_EQ(slash.outcome.stop_text, " ");
  for (const std::string mask : {"0000 111", "000000", ""}) {
    SCOPED_TRACE(mask);
    ClimateSet bad = read_set("3\n0\n1\n1\n" + mask + "\n", false);
    EXPECT_TRUE(bad.outcome.stopped);
    EXPECT_TRUE(bad.has("\n    *** Bad mask! no months selected! ***\n"));
  }
}

}  // namespace
}  // namespace tavik::test
