// The climate mask (scan, seasons, year labels, missing months) and the month labels of heads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tavik/input/climate_mask.h"
#include "tavik/input/heads.h"
#include "tavik/input/variable_set.h"

namespace tavik::test {
namespace {

ClimateMask mask_of(const std::string& flags) {
  return scan_mask(textio::Text(kMaskLength, flags));
}

// Monthly values 1, 2, 3, ... from January of the first calendar year of the mask.
std::vector<float> month_numbers() {
  std::vector<float> m(kMaskLength);
  for (int p = 0; p < kMaskLength; ++p) m[p] = static_cast<float>(p + 1);
  return m;
}

std::vector<float> year_of(const ClimateMask& mask, const std::vector<float>& months) {
  std::vector<float> out(mask.n_variables);
  mask_year(mask, months.data(), out.data());
  return out;
}

struct MaskCase {
  std::string flags;
  bool seasons;
  int length;
  int first_position;
  int span;
  std::vector<float> values;  // from month_numbers()
};

TEST(ClimateMask, ScanAndVariablesOfTheWorkedMasks) {
  const float prior_may_jul = 5 + 6 + 7;
  const std::vector<MaskCase> cases{
      // Prior May to current August, 16 single months.
      {"00001111111111111111", false, 20, 5, 2,
       {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      // Four sums: May-Aug, Sep-Dec, Jan-Apr, May-Aug.
      {"00001112111211121112", true, 20, 5, 2, {26, 42, 58, 74}},
      // The same as averages.
      {"00001113111311131113", true, 20, 5, 2, {6.5f, 10.5f, 14.5f, 18.5f}},
      // Four single months, two 4-month averages, four single months.
      {"00003333111311133333", true, 20, 5, 2, {5, 6, 7, 8, 10.5f, 14.5f, 17, 18, 19, 20}},
      // Prior May-July sum, August, November, February, current May-August sum.
      {"00001122002002001112", true, 20, 5, 2, {prior_may_jul, 8, 11, 14, 74}},
      {"0000111100000000", false, 16, 5, 2, {5, 6, 7, 8}},
      {"0000111100000000000000000", false, 25, 5, 3, {5, 6, 7, 8}},
      {"000000000000111", false, 15, 13, 2, {13, 14, 15}},
      // Single months after a mask with seasons: the mode is found afresh.
      {"000011", false, 6, 5, 1, {5, 6}},
      // Any other character: a single month without seasons; in a mask with seasons it closes
      // the running season with its sum, its own month not added.
      {"0x01", false, 4, 2, 1, {2, 4}},
      {"11x3", true, 4, 1, 1, {3, 4}},
      // A season left open at the end of the mask is dropped.
      {"111211", true, 6, 1, 1, {10}},
      // The mask ends at the first blank.
      {"0001 111", false, 4, 4, 1, {4}},
  };
  const std::vector<float> months = month_numbers();
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.flags);
    const ClimateMask m = mask_of(c.flags);
    EXPECT_EQ(m.seasons, c.seasons);
    EXPECT_EQ(m.length, c.length);
    EXPECT_EQ(m.first_position, c.first_position);
    EXPECT_EQ(m.span(), c.span);
    EXPECT_EQ(year_of(m, months), c.values);
  }
}

TEST(ClimateMask, NoMonthSelected) {
  for (const std::string flags : {"", "0000", "0000 111", " 111"}) {
    SCOPED_TRACE(flags);
    EXPECT_FALSE(mask_of(flags).selects_a_month());
  }
}

TEST(ClimateMask, YearLabelsFollowTheFirstSelectedMonth) {
  struct Case {
    std::string flags;
    int first_year;
    int n_years;
  };
  // 100 monthly years from 1901.
  const std::vector<Case> cases{
      {"00001111111111111111", 1902, 99},        // labelled with the current (last) year
      {"00001111", 1901, 100},                   // one calendar year
      {"0000111100000000", 1902, 99},            // May-August of the year before
      {"0000111100000000000000000", 1903, 98},   // lagged two years
      {"000000000000111", 1901, 99},             // January-March labelled with the year before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const MaskYears y = mask_years(mask_of(c.flags), 1901, 100);
    EXPECT_EQ(y.first_year, c.first_year);
    EXPECT_EQ(y.n_years, c.n_years);
  }
  // Fewer monthly years than the mask spans: no output year.
  EXPECT_LE(mask_years(mask_of("0000111100000000000000000"), 1901, 2).n_years, 0);
}

TEST(ClimateMask, MissingMonthMakesItsVariableMissing) {
  std::vector<float> months = month_numbers();
  const ClimateMask avg = mask_of("00001113");
  months[6] = -99.9f;  // July
  EXPECT_EQ(year_of(avg, months), std::vector<float>{-99.9f});
  // Two missing months: the first missing value stands for the season.
  months[5] = -123.0f;
  EXPECT_EQ(year_of(avg, months), std::vector<float>{-123.0f});
  // A missing month outside the selected ones changes nothing.
  months = month_numbers();
  months[0] = -99.9f;
  EXPECT_EQ(year_of(avg, months), std::vector<float>{6.5f});
  // Single months: the missing month is its own variable; -99.8 is present.
  months[5] = -99.8f;
  months[6] = -100.0f;
  EXPECT_EQ(year_of(mask_of("00001111"), months), (std::vector<float>{5, -99.8f, -100.0f, 8}));
  // In a mask with seasons a closing "other" character adds nothing, missing or not.
  months = month_numbers();
  months[2] = -99.9f;
  EXPECT_EQ(year_of(mask_of("11x3"), months), (std::vector<float>{3, 4}));
}

TEST(ClimateMask, MissingThreshold) {
  EXPECT_TRUE(is_missing_climate(-99.9f));
  EXPECT_TRUE(is_missing_climate(-1000.0f));
  EXPECT_FALSE(is_missing_climate(std::nextafter(-99.9f, 0.0f)));
  EXPECT_FALSE(is_missing_climate(-99.89f));
}

std::vector<std::string> labels_after_heads(int n_vars, int n_datasets, int first_position) {
  std::vector<textio::Text> labels(n_vars, textio::Text(kLabelLength, "header line of a dataset"));
  heads(labels, n_vars, n_datasets, first_position);
  std::vector<std::string> out;
  for (const textio::Text& l : labels) out.emplace_back(l.trimmed());
  return out;
}

TEST(Heads, MonthLabelsAndFlags) {
  EXPECT_EQ(labels_after_heads(4, 1, 5),
            (std::vector<std::string>{"cMay climate", "cJun climate", "cJul climate",
                                      "cAug climate"}));
  EXPECT_EQ(labels_after_heads(3, 1, 17),
            (std::vector<std::string>{" May climate", " Jun climate", " Jul climate"}));
  // Two datasets of 14 months from January: prior year flagged "p", the next two "c".
  const std::vector<std::string> two = labels_after_heads(28, 2, 1);
  for (int d = 0; d < 2; ++d) {
    EXPECT_EQ(two[14 * d], "pJan climate");
    EXPECT_EQ(two[14 * d + 11], "pDec climate");
    EXPECT_EQ(two[14 * d + 12], "cJan climate");
    EXPECT_EQ(two[14 * d + 13], "cFeb climate");
  }
  // Every label is 80 characters, blank after column 12.
  std::vector<textio::Text> labels(1, textio::Text(kLabelLength, std::string(80, 'x')));
  heads(labels, 1, 1, 12);
  EXPECT_EQ(labels[0].size(), kLabelLength);
  EXPECT_EQ(labels[0].view(), "cDec climate" + std::string(68, ' '));
}

TEST(Heads, NothingChangesWithoutDatasetsOrVariables) {
  const std::string header = "header line of a dataset";
  EXPECT_EQ(labels_after_heads(3, 0, 5), std::vector<std::string>(3, header));
  EXPECT_EQ(labels_after_heads(2, 3, 5), std::vector<std::string>(2, header));
  EXPECT_EQ(labels_after_heads(2, -1, 5), std::vector<std::string>(2, header));
}

}  // namespace
}  // namespace tavik::test
