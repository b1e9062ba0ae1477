// readit with data stored casewise: the dialogue in interactive and replay mode, the answer
// log and listing, the title line, the common period and the retained years.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "casewise_fixture.h"

namespace tavik::test {
namespace {

// A blank beginning year, a title line in front of 3 variables and 5 cases: the title is
// label 1, the period is 1-5, the listing has no "First year:" line, and the log holds a first
// year of 1 so that the replay reads the rows in the same order.
TEST_F(ReaditCasewise, TitleInFrontAndSkippedBeginningYear) {
  write_file("data.txt", "Tree-ring network, three sites\n" + case_lines(5, 3));
  const SetResult r = round_trip("5\n\n1\n3\n5\n\n(3f6.1)\n\n");
  EXPECT_EQ(r.record.data_kind, 5);
  EXPECT_EQ(r.record.first_year, 1);
  EXPECT_EQ(r.record.n_years, 5);
  EXPECT_EQ(r.record.n_vars, 3);
  for (int v = 0; v < 3; ++v) EXPECT_EQ(r.column(v), case_values(1, 5, v)) << v;
  EXPECT_EQ(r.label(0), "Tree-ring network, three sites");

  const std::vector<std::string> log{
      at(" Casewise data option:", 35, "   5"),
      at(" No casewise coordinates data:", 38, "0"),
      at(" Casewise coordinates format:", 35, "None"),
      at(" Casewise datasets:", 34, "    1"),
      at(" Number of variables:", 35, "   3"),
      at(" Number of cases:", 35, "   5"),
      at(" First year:", 35, "   1"),
      at(" Data format:", 35, "(3f6.1)"),
      at(" Common period okay:", 38, "Y"),
  };
  EXPECT_EQ(rtrimmed(lines_of(read_file("log.txt"))), log);

  const std::vector<std::string> listing{
      at("         No casewise coordinates read in: ", 55, "0"),
      at("         Casewise coordinates format:", 55, "None"),
      "",
      "         Casewise dataset   1:",
      "         Data title:",
      "         Tree-ring network, three sites",
      "",
      at("         Data type:", 45, "Casewise data"),
      at("         Data format:", 45, "(3f6.1)"),
      at("         Number of cases:", 45, "   5"),
      at("         Number of variables:", 45, "   3"),
  };
  EXPECT_EQ(rtrimmed(lines_of(read_file("listing.txt"))), listing);
  EXPECT_EQ(rtrimmed(lines_of(read_file("listing_replay.txt"))), listing);

  for (const std::string& shown : std::vector<std::string>{
           "\n How many casewise datasets (max =   1)     ==> ",
           "\n Casewise dataset   1:\n\n How many variables (max =  3301)           ==> ",
           "\n Data title:\n Tree-ring network, three sites" + std::string(50, ' ') + "\n",
           "\n   3 Variables and    5 cases read in\n\n Common period is    1-   5     5 cases\n\n"
           " Is this common period okay? Y/N            ==> "}) {
    EXPECT_NE(r.outcome.console.find(shown), std::string::npos) << shown << r.outcome.console;
  }
}

// Beginning year 1950 and the new period 1951-1953: rows 1-3 hold cases 2-4. "B" at the
// format returns to the year, at the year to the cases, at the new last year to the new first
// year; only the final answers are logged.
TEST_F(ReaditCasewise, NewPeriodWithBackSteps) {
  write_file("data.txt", "Title\n" + case_lines(5, 3));
  const SetResult r = round_trip(
      "5\n0\n1\n3\n"
      "4\n1949\nB\nB\n5\n1950\n(3f6.1)\n"
      "N\n1960\nB\n1951\n1953\n");
  EXPECT_EQ(r.record.first_year, 1951);
  EXPECT_EQ(r.record.n_years, 3);
  EXPECT_EQ(r.record.n_vars, 3);
  for (int v = 0; v < 3; ++v) EXPECT_EQ(r.column(v), case_values(2, 3, v)) << v;

  const std::vector<std::string> tail{
      at(" Number of variables:", 35, "   3"), at(" Number of cases:", 35, "   5"),
      at(" First year:", 35, "1950"),          at(" Data format:", 35, "(3f6.1)"),
      at(" Common period okay:", 38, "N"),     at(" New first year:", 35, "1951"),
      at(" New last year:", 35, "1953"),
  };
  const std::vector<std::string> log = rtrimmed(lines_of(read_file("log.txt")));
  ASSERT_EQ(log.size(), 4 + tail.size());
  EXPECT_EQ(std::vector<std::string>(log.begin() + 4, log.end()), tail);
  EXPECT_NE(read_file("listing.txt").find(at("         First year:", 45, "1950")),
            std::string::npos);
  EXPECT_NE(r.outcome.console.find("Common period is 1950-1954     5 cases"), std::string::npos);
}

// The title may stand among the cases: it is shown without the "Data title:" heading and the
// case is read from the line after it.
TEST_F(ReaditCasewise, TitleAmongTheCases) {
  const std::vector<std::string> lines = lines_of(case_lines(4, 2));
  write_file("data.txt",
             lines[0] + "\n" + lines[1] + "\nMid-file title\n" + lines[2] + "\n" + lines[3] + "\n");
  const SetResult r = round_trip("5\n\n1\n2\n4\n1800\n(2f6.1)\ny\n");
  EXPECT_EQ(r.record.n_years, 4);
  for (int v = 0; v < 2; ++v) EXPECT_EQ(r.column(v), case_values(1, 4, v)) << v;
  EXPECT_EQ(r.label(0), "Mid-file title");
  EXPECT_EQ(r.outcome.console.find("Data title:"), std::string::npos);
  EXPECT_NE(r.outcome.console.find(" Mid-file title"), std::string::npos);
  EXPECT_EQ(read_file("listing.txt").find("Data title:"), std::string::npos);
}

// Blank lines between cases are passed over by the probe; the formatted read takes the line
// that the probe read; labels not replaced keep what they held.
TEST_F(ReaditCasewise, BlankLinesBetweenCases) {
  write_file("data.txt", "   1.5     2\n\n     3  4.25\n    -1    -2\n");
  SetResult r;
  r.record.var_labels = {textio::Text(80, "old 1"), textio::Text(80, "old 2")};
  r = read_set("5\n\n1\n2\n3\n2000\n(2f6.0)\n\n", false, std::move(r));
  ASSERT_FALSE(r.outcome.stopped || r.outcome.fatal) << r.outcome.console;
  EXPECT_EQ(r.column(0), (std::vector<float>{1.5f, 3.0f, -1.0f}));
  EXPECT_EQ(r.column(1), (std::vector<float>{2.0f, 4.25f, -2.0f}));
  EXPECT_EQ(r.label(0), "old 1");
  EXPECT_EQ(r.label(1), "old 2");
}

// Answers of the common-period question: a blank is logged as Y; another letter keeps the
// period and is logged as typed; a leading blank at the beginning year skips it.
TEST_F(ReaditCasewise, CommonPeriodAnswersAndBeginningYearBlank) {
  write_file("data.txt", case_lines(3, 1));
  const struct {
    const char* year;
    const char* okay;
    int first_year;
    const char* logged;
  } cases[] = {{"1700", "", 1700, "Y"}, {"1700", "x", 1700, "x"}, {" 170", "Y", 1, "Y"}};
  for (const auto& c : cases) {
    const SetResult r =
        round_trip(std::string("5\n\n1\n1\n3\n") + c.year + "\n(f6.1)\n" + c.okay + "\n");
    EXPECT_EQ(r.record.first_year, c.first_year) << c.year;
    EXPECT_EQ(r.record.n_years, 3);
    const std::vector<std::string> log = rtrimmed(lines_of(read_file("log.txt")));
    EXPECT_EQ(log.back(), at(" Common period okay:", 38, c.logged)) << c.okay;
  }
}

// Zero cases: a set of zero years; no line of the file is read.
TEST_F(ReaditCasewise, ZeroCases) {
  write_file("data.txt", "");
  const SetResult r = round_trip("5\n\n1\n2\n0\n\n(2f6.1)\n\n");
  EXPECT_EQ(r.record.n_years, 0);
  EXPECT_EQ(r.record.n_vars, 2);
  EXPECT_NE(r.outcome.console.find("   2 Variables and    0 cases read in"), std::string::npos);
}

// Lines far longer than the probe's first line buffer are probed whole: 300 variables of 8
// columns, a blank in every eighth column (also at the end of the first buffer).
TEST_F(ReaditCasewise, LongCaseLinesAreProbedWhole) {
  std::string data;
  for (int c = 0; c < 4; ++c) {
    for (int v = 0; v < 300; ++v) {
      char field[16];
      std::snprintf(field, sizeof field, "%7.1f ", static_cast<float>(c * 1000 + v));
      data += field;
    }
    data += "\n";
  }
  write_file("data.txt", data);
  const SetResult r = round_trip("5\n\n1\n300\n4\n1901\n(300f8.1)\n\n");
  ASSERT_EQ(r.record.n_vars, 300);
  EXPECT_EQ(r.column(299), (std::vector<float>{299, 1299, 2299, 3299}));
  EXPECT_EQ(r.column(0), (std::vector<float>{0, 1000, 2000, 3000}));
}

}  // namespace
}  // namespace tavik::test
