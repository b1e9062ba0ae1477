// Tests of lagit: shifted variables, the shrunk period, coordinates and labels of the new
// variables, the lag-mask dialogue with its answer-log lines, and replay of that log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tavik/kernel/lagit.h"
#include "textio/io.h"

namespace {

namespace fs = std::filesystem;
using textio::Text;

// Column `col` of a line: `head` padded with blanks to column `col`, then `value`.
std::string at(std::string head, int col, const std::string& value) {
  head.resize(col - 1, ' ');
  return head + value;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A variable set: values, coordinates and labels, and what lagit made of it.
struct LagSet {
  static constexpr int kMaxYears = 200;
  tavik::Matrix<float> input;
  tavik::Matrix<float> output;
  tavik::Matrix<float> coords;
  std::vector<Text> labels;
  std::vector<Text> masks;
  int n_vars, n_years, first_year;

  // n_vars variables of n_years years from first_year; variable v in year y holds
  // 1000 * (v + 1) + (y - first_year + 1); coordinates (-100 - v, 30 + v).
  LagSet(int vars, int years, int first, int max_vars = 3301)
      : input(kMaxYears, vars),
        coords(max_vars, 2),
        labels(vars, Text(80)),
        n_vars(vars),
        n_years(years),
        first_year(first) {
    for (int v = 0; v < vars; ++v) {
      for (int r = 0; r < years; ++r) input(r, v) = 1000.0f * (v + 1) + (r + 1);
      coords(v, 0) = -100.0f - v;
      coords(v, 1) = 30.0f + v;
      labels[v] =
          at("SITE" + std::to_string(v + 1), 9, "chronology of site " + std::to_string(v + 1));
    }
  }
  float value(int source_var, int year) const {
    return 1000.0f * (source_var + 1) + (year - 1900 + 1);
  }
};

// A fresh folder; the console scripted; the listing on unit 6, the new answer log on unit 11
// (interactive) or the old one on unit 10 (replay).
class LagitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tavik_lagit_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    textio::reset_units();
    textio::set_console(std::cin, std::cout, false);
    fs::remove_all(dir_);
  }

  struct Outcome {
    std::string console, listing, log;
    bool stopped = false;
    std::string stop_text;
    bool log_left_over = false;
  };

  // Runs lagit on `set` with `typed` as console input; replay when `old_log` is given.
  Outcome run(LagSet& set, const std::string& typed, const std::string* old_log = nullptr,
              char orientation = 'c', int max_vars = 3301) {
    std::istringstream in(typed);
    std::ostringstream out;
    textio::set_console(in, out, false);
    const fs::path listing = dir_ / "listing.txt", new_log = dir_ / "new_log.txt",
                   old = dir_ / "old_log.txt";
    Outcome o;
    textio::open(6, listing.string(), textio::OpenStatus::Unknown);
    if (old_log) {
      std::ofstream(old, std::ios::binary) << *old_log;
      textio::open(10, old.string(), textio::OpenStatus::Old);
    } else {
      textio::open(11, new_log.string(), textio::OpenStatus::Unknown);
    }
    try {
      tavik::lagit(set.input, set.output, set.masks, set.n_vars, set.n_years, set.first_year,
                   orientation, 6, LagSet::kMaxYears, max_vars, old_log ? 'Y' : 'N', set.coords,
                   set.labels);
      if (old_log) {
        Text rest(80);
        o.log_left_over = textio::try_read(10, "(a)", rest).status != textio::IoStatus::End;
      }
    } catch (const textio::ProgramStop& s) {
      o.stopped = true;
      o.stop_text = s.text;
    }
    textio::reset_units();
    textio::set_console(std::cin, std::cout, false);
    o.console = out.str();
    o.listing = read_file(listing);
    if (!old_log) o.log = read_file(new_log);
    return o;
  }

  fs::path dir_;
};

const std::string kLegendConsole =
    "\n Enter the lag mask (h for help, / to exit):\n"
    "          54321012345\n"
    "          -----0+++++\n";
const std::string kLegendLog =
    "          Lag Mask:\n"
    "          54321012345\n"
    "          -----0+++++\n";
const std::string kListingHead = "\n" +
                                 at("         Lag mask applied to data:", 45, "54321012345") +
                                 "\n" + at(at("", 40, "Var"), 45, "-----0+++++") + "\n";

std::string same_line(const std::string& answer) { return at(" Same lag mask", 38, answer) + "\n"; }

// One variable, values 1 to 10 for 1901-1910, t-1 and t+1: 1902-1909, two new variables.
TEST_F(LagitTest, OneVariableLagAndLead) {
  LagSet set(1, 10, 1901);
  const Outcome o = run(set, "00001010000\n");
  ASSERT_FALSE(o.stopped);
  EXPECT_EQ(set.first_year, 1902);
  EXPECT_EQ(set.n_years, 8);
  ASSERT_EQ(set.n_vars, 2);
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(set.output(r, 0), 1000.0f + 1 + r);  // 1 to 8
    EXPECT_EQ(set.output(r, 1), 1000.0f + 3 + r);  // 3 to 10
  }
  EXPECT_EQ(set.labels[0].view(), "lag t-1 chronology of site 1" + std::string(52, ' '));
  EXPECT_EQ(set.labels[1].trimmed(), "lag t+1 chronology of site 1");
  // No same-mask question with one variable: logged as Y, with a "Var All" mask line.
  EXPECT_EQ(o.console, kLegendConsole + " Var   1 >");
  EXPECT_EQ(o.log, same_line("Y") + kLegendLog + " Var All  00001010000\n");
  EXPECT_EQ(o.listing, kListingHead + at("", 40, "  1") + "  00001010000\n");
}

// Two variables with one mask selecting t-2, t-1 and t.
TEST_F(LagitTest, SameMaskLagsTwoVariables) {
  LagSet set(2, 30, 1900);
  const Outcome o = run(set, "y\n000111\n");
  ASSERT_FALSE(o.stopped);
  EXPECT_EQ(set.first_year, 1902);
  EXPECT_EQ(set.n_years, 28);
  ASSERT_EQ(set.n_vars, 6);
  const char* heads[] = {"lag t-2 ", "lag t-1 ", "lag t 0 "};
  for (int k = 0; k < 6; ++k) {
    const int source = k / 3, lag = 2 - k % 3;
    SCOPED_TRACE(k);
    EXPECT_EQ(set.labels[k].sub(0, 7), heads[k % 3]);
    EXPECT_EQ(set.labels[k].sub(8, 30),
              std::string("chronology of site ") + char('1' + source) + std::string(3, ' '));
    EXPECT_EQ(set.coords(k, 0), -100.0f - source);
    EXPECT_EQ(set.coords(k, 1), 30.0f + source);
    for (int r = 0; r < 28; ++r) EXPECT_EQ(set.output(r, k), set.value(source, 1902 + r - lag));
  }
  // The source of every new variable, as the driver finds it from the masks.
  EXPECT_EQ(tavik::lag_sources(set.masks, 2), (std::vector<int>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(o.console,
            at(" Same lag mask for each series? Y/N", 45, "==> ") + kLegendConsole + " Var   1 >");
  EXPECT_EQ(o.log, same_line("y") + kLegendLog + " Var All  00011100000\n");
  EXPECT_EQ(o.listing, kListingHead + at("", 40, "All") + "  00011100000\n");
}

// Variable 1 t and t+5, variable 2 t-5 and t: the period loses ten years; each new variable
// keeps its source's coordinates.
TEST_F(LagitTest, SeparateMasksWithLargestLagAndLead) {
  LagSet set(2, 40, 1900);
  const Outcome o = run(set, "n\n00000100001\n10000100000\n");
  ASSERT_FALSE(o.stopped);
  EXPECT_EQ(set.first_year, 1905);
  EXPECT_EQ(set.n_years, 30);
  ASSERT_EQ(set.n_vars, 4);
  struct New {
    int source, shift;
    const char* head;
  };
  const New expected[] = {
      {0, 0, "lag t 0 "}, {0, 5, "lag t+5 "}, {1, -5, "lag t-5 "}, {1, 0, "lag t 0 "}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(set.labels[k].sub(0, 7), expected[k].head);
    EXPECT_EQ(set.coords(k, 0), -100.0f - expected[k].source);
    for (int r = 0; r < 30; ++r)
      EXPECT_EQ(set.output(r, k), set.value(expected[k].source, 1905 + r + expected[k].shift));
  }
  EXPECT_EQ(tavik::lag_sources(set.masks, 2), (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(o.console, at(" Same lag mask for each series? Y/N", 45, "==> ") + kLegendConsole +
                           " Var   1 > Var   2 >");
  EXPECT_EQ(o.log, same_line("n") + kLegendLog + " Var   1  00000100001\n Var   2  10000100000\n");
  EXPECT_EQ(o.listing, kListingHead + at("", 40, "  1") + "  00000100001\n" + at("", 40, "  2") +
                           "  10000100000\n");
}

// Typed masks: blanks and a short line become "0"; "h" (and any other character) selects;
// "B" at the same-mask question is simply not a yes.
TEST_F(LagitTest, TypedMaskCharacters) {
  struct Case {
    std::string typed, logged;
    int lag, lead, n_new;
  };
  const Case cases[] = {
      {"h", "h0000000000", 5, 0, 1},
      {"    1", "00001000000", 1, 0, 1},
      {"00000 x   x", "000000x000x", 0, 5, 2},
      {"", "00000000000", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    LagSet set(2, 20, 1900);
    const Outcome o = run(set, "B\n" + c.typed + "\n" + c.typed + "\n");
    ASSERT_FALSE(o.stopped);
    EXPECT_EQ(o.log, same_line("B") + kLegendLog + " Var   1  " + c.logged + "\n Var   2  " +
                         c.logged + "\n");
    EXPECT_EQ(set.n_vars, 2 * c.n_new);
    EXPECT_EQ(set.first_year, 1900 + c.lag);
    EXPECT_EQ(set.n_years, 20 - c.lag - c.lead);
  }
}

// Every variable selecting t alone: variables, period and values unchanged.
TEST_F(LagitTest, TimeZeroAloneLeavesTheSet) {
  LagSet set(3, 12, 1950);
  const LagSet before = set;
  run(set, "y\n00000100000\n");
  EXPECT_EQ(set.n_vars, 3);
  EXPECT_EQ(set.n_years, 12);
  EXPECT_EQ(set.first_year, 1950);
  for (int v = 0; v < 3; ++v) {
    EXPECT_EQ(set.labels[v].sub(0, 7), "lag t 0 ");
    EXPECT_EQ(set.labels[v].sub(8, 79), before.labels[v].sub(8, 79));
    for (int r = 0; r < 12; ++r) EXPECT_EQ(set.output(r, v), before.input(r, v));
  }
}

// "/" anywhere in a typed mask ends the run; nothing more is logged. In column 1 it does so
// whatever follows, also after more than the 11 characters of a mask (once refused as too long).
TEST_F(LagitTest, SlashInMaskEndsTheRun) {
  for (const char* mask : {"000/1", "/000000000000"}) {
    SCOPED_TRACE(mask);
    LagSet set(2, 20, 1900);
    const Outcome o = run(set, "n\n00001100000\n" + std::string(mask) + "\n");
    EXPECT_TRUE(o.stopped);
    EXPECT_EQ(o.stop_text, " ");
    EXPECT_EQ(o.log, same_line("n") + kLegendLog + " Var   1  00001100000\n");
    EXPECT_EQ(o.listing, "");
  }
}

// The log of an interactive run replays to the same set, listing and mask lines; the replay
// consumes the log exactly and echoes the legend and the masks.
TEST_F(LagitTest, ReplayOfTheLogGivesTheSameSet) {
  struct Case {
    int vars;
    std::string typed;
    std::string echo;
  };
  const Case cases[] = {
      {3, "n\n01001\n00000100001\n1\n",
       " Var   1  01001000000\n Var   2  00000100001\n Var   3  10000000000\n"},
      {3, "Y\n0011011\n", " Var All  00110110000\n"},
      {1, "0000110\n", " Var All  00001100000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    LagSet typed(c.vars, 50, 1800), replayed(c.vars, 50, 1800);
    const Outcome first = run(typed, c.typed);
    ASSERT_FALSE(first.stopped);
    const Outcome again = run(replayed, "", &first.log);
    ASSERT_FALSE(again.stopped);
    EXPECT_FALSE(again.log_left_over);
    EXPECT_EQ(again.listing, first.listing);
    EXPECT_EQ(again.console, "\n" + at("          Lag Mask:", 82, "") + "\n" +
                                 at("          54321012345", 82, "") + "\n" +
                                 at("          -----0+++++", 82, "") + "\n" + c.echo);
    ASSERT_EQ(replayed.n_vars, typed.n_vars);
    EXPECT_EQ(replayed.n_years, typed.n_years);
    EXPECT_EQ(replayed.first_year, typed.first_year);
    for (int k = 0; k < typed.n_vars; ++k) {
      EXPECT_EQ(replayed.labels[k], typed.labels[k]);
      EXPECT_EQ(replayed.coords(k, 0), typed.coords(k, 0));
      for (int r = 0; r < typed.n_years; ++r) EXPECT_EQ(replayed.output(r, k), typed.output(r, k));
    }
  }
}

// Replayed masks are taken as they stand; one mask line serves all with a yes answer.
TEST_F(LagitTest, ReplayTakesMasksAsTheyStand) {
  LagSet set(2, 20, 1900);
  const std::string log = same_line("y") + "edited heading\n\n\n Var All  0000/ 1 000\n";
  const Outcome o = run(set, "", &log);
  ASSERT_FALSE(o.stopped);
  EXPECT_FALSE(o.log_left_over);
  ASSERT_EQ(set.n_vars, 4);  // "/" at t-1 and "1" at t+1 select; the blank does not
  EXPECT_EQ(set.first_year, 1901);
  EXPECT_EQ(set.n_years, 18);
  EXPECT_EQ(set.labels[0].sub(0, 7), "lag t-1 ");
  EXPECT_EQ(set.labels[1].sub(0, 7), "lag t+1 ");
}

// More new variables than max_vars: the count up to the variable that passes the limit.
TEST_F(LagitTest, TooManyVariablesEndsTheRun) {
  LagSet set(4, 20, 1900, 5);
  const Outcome o = run(set, "y\n00001100000\n", nullptr, 'c', 5);
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stop_text, " ");
  EXPECT_EQ(lines_of(o.console).back(), "");
  EXPECT_NE(o.console.find("\n    *** Too many variables (    6) Only     5 allowed ***\n\n"),
            std::string::npos)
      << o.console;
  EXPECT_EQ(set.n_vars, 4);
}

// Fault mended: lags and leads that leave no year would give a negative number of years.
TEST_F(LagitTest, LagsLeavingNoYearEndTheRun) {
  LagSet set(1, 4, 1900);
  const Outcome o = run(set, "1000000001\n");
  EXPECT_TRUE(o.stopped);
  EXPECT_NE(o.console.find("*** Lags and leads leave no years:     4 years, largest lag 5, "
                           "largest lead 4 ***"),
            std::string::npos)
      << o.console;
  EXPECT_EQ(set.n_years, 4);
}

// One variable per row: the transposed result of one variable per column.
TEST_F(LagitTest, RowOrientationIsTheTranspose) {
  LagSet by_col(2, 15, 1900), by_row(2, 15, 1900);
  by_row.input = tavik::Matrix<float>(2, LagSet::kMaxYears);
  for (int v = 0; v < 2; ++v)
    for (int r = 0; r < 15; ++r) by_row.input(v, r) = by_col.input(r, v);
  run(by_col, "n\n00011\n000001001\n");
  run(by_row, "n\n00011\n000001001\n", nullptr, 'r');
  ASSERT_EQ(by_row.n_vars, 4);
  ASSERT_EQ(by_row.n_years, 10);
  for (int k = 0; k < 4; ++k)
    for (int r = 0; r < 10; ++r) EXPECT_EQ(by_row.output(k, r), by_col.output(r, k));
}

}  // namespace
