// One variable set read by the driver: the data file question, readit, the raw intermediate
// file and the month labels of a monthly climate set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../tavik_input/climate_fixture.h"
#include "tavik/driver/read_sets.h"

namespace tavik::test {
namespace {

using DriverClimateSet = ClimateTest;

TEST_F(DriverClimateSet, MonthlyClimatePredictorsGetMonthLabelsAndTheirRawFile) {
  write_file("data.txt", climate_dataset("Station one", 1, 1901, 1910));
  VariableSet set;
  // The data file, then kind 3, no coordinates, 1 dataset, format 1, May to August, a blank
  // keeps the common interval.
  const Outcome o = run("data.txt\n3\n0\n1\n1\n00001111\n\n", false, [&] {
    RunStart start;
    start.replay_flag[0] = 'N';
    start.save_flag[0] = 'y';
    read_variable_set(set, kPredictorRole, start);
  });
  ASSERT_FALSE(o.stopped) << o.console;
  ASSERT_FALSE(o.fatal) << o.fatal_message;
  ASSERT_EQ(set.record.n_vars, 4);
  EXPECT_EQ(set.last_year, 1910);
  EXPECT_EQ(set.record.var_labels[0].trimmed(), "cMay climate");
  EXPECT_EQ(set.record.var_labels[3].trimmed(), "cAug climate");
  const auto raw = lines_of(read_file("tavikOSX_ind_climate.txt"));
  ASSERT_EQ(raw.size(), 11u);
  EXPECT_EQ(raw[0], " year       1       2       3       4");
  EXPECT_EQ(raw[1].substr(0, 5), " 1901");
  std::string file_line = at(" File name:", 35, "data.txt");
  file_line.resize(34 + 40, ' ');  // the 40-character name
  EXPECT_EQ(lines_of(read_file("log.txt"))[0], file_line);
}

// Datasets read with masks of their own (answer N): each dataset's variables are labelled
// from its own mask, with the flag of its own number of variables.
TEST_F(DriverClimateSet, DatasetsWithMasksOfTheirOwnAreLabelledEachFromItsMask) {
  write_file("data.txt", climate_dataset("Station one", 1, 1901, 1910) +
                             climate_dataset("Station two", 2, 1901, 1910));
  const struct {
    const char* masks;  // format and mask answers of the two datasets
    std::vector<std::string> labels;
  } cases[] = {
      {"1\n00001111\n1\n111\n",
       {"cMay climate", "cJun climate", "cJul climate", "cAug climate", "cJan climate",
        "cFeb climate", "cMar climate"}},
      {"1\n00000000000011\n1\n11111111111111\n",
       {" Jan climate", " Feb climate", "pJan climate", "pFeb climate", "pMar climate",
        "pApr climate", "pMay climate", "pJun climate", "pJul climate", "pAug climate",
        "pSep climate", "pOct climate", "pNov climate", "pDec climate", "cJan climate",
        "cFeb climate"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.masks);
    VariableSet set;
    const Outcome o = run("data.txt\n3\n0\n2\nN\n" + std::string(c.masks) + "\n", false, [&] {
      RunStart start;
      start.replay_flag[0] = 'N';
      read_variable_set(set, kPredictorRole, start);
    });
    ASSERT_FALSE(o.stopped || o.fatal) << o.console << o.fatal_message;
    ASSERT_EQ(set.record.n_vars, static_cast<int>(c.labels.size()));
    std::vector<std::string> labels;
    for (int j = 0; j < set.record.n_vars; ++j)
      labels.emplace_back(set.record.var_labels[j].trimmed());
    EXPECT_EQ(labels, c.labels);
  }
}

}  // namespace
}  // namespace tavik::test
