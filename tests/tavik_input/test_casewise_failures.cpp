// readit with data stored casewise: answers refused, capacities, read failures and end of
// file, and edited logs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "casewise_fixture.h"

namespace tavik::test {
namespace {

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Fault mended: an empty cell between TABs or commas (under the typed format it read as 0.000)
// and decimal commas (1,5 read as 1 and 5) stop the run naming the file, line and column, in
// front of the first case and after a title line, with TABs expanded or kept. The same file
// with its cells filled reads its values.
TEST_F(ReaditCasewise, SpreadsheetShapesStopTheRun) {
  const struct {
    const char* name;
    std::string data;
    std::string message;
  } cases[] = {
      {"empty cell between TABs", "1.5\t\t3.5\n1.6\t2.6\t3.6\n1.7\t2.7\t3.7\n",
       "line 1, column 5: cell 2 is empty; every cell between TABs must hold a value"},
      {"empty cell between commas", "Title\n1.5,,3.5\n1.6,2.6,3.6\n1.7,2.7,3.7\n",
       "line 2, column 5: cell 2 is empty; a value must stand between every two commas"},
      {"empty last cell", "1.5\t2.5\t\n1.6\t2.6\t3.6\n1.7\t2.7\t3.7\n",
       "line 1, column 9: cell 3 is empty; every cell between TABs must hold a value"},
      {"decimal commas", "Title\n1,5\t2,5\t3,5\n1,6\t2,6\t3,6\n1,7\t2,7\t3,7\n",
       "line 2, column 2: '1,5' has a decimal comma; write numbers with a decimal point"},
  };
  for (const auto& c : cases) {
    for (const char* tabsize : {"8", "0"}) {
      SCOPED_TRACE(std::string(c.name) + ", TABSIZE " + tabsize);
      ::setenv("TABSIZE", tabsize, 1);
      write_file("data.txt", c.data);
      const SetResult r = read_set("5\n\n1\n3\n3\n1901\n(3f8.0)\n\n", false);
      ::unsetenv("TABSIZE");
      EXPECT_TRUE(r.outcome.stopped);
      EXPECT_EQ(r.outcome.stop_kind, textio::StopKind::Failed);
      EXPECT_NE(r.outcome.console.find("data.txt, " + c.message + " ***\n"), std::string::npos)
          << r.outcome.console;
    }
  }
  write_file("data.txt", "Title\n1.5\t2.5\t3.5\t\n1.6\t2.6\t3.6\n1.7\t2.7\t3.7\n");
  const SetResult r = read_set("5\n\n1\n3\n3\n1901\n(3f8.0)\n\n", false);
  EXPECT_FALSE(r.outcome.stopped) << r.outcome.console;
  EXPECT_EQ(r.column(1), (std::vector<float>{2.5f, 2.6f, 2.7f}));
}

// Fault mended: the years of the cases count on from the beginning year, and tavik writes a
// year in four columns: a case after 9999 was written as "****". It stops the run at its line;
// the cases up to 9999 are read.
TEST_F(ReaditCasewise, CaseAfter9999StopsAtItsLine) {
  write_file("data.txt", "Title\n" + case_lines(3, 1));
  const SetResult r = read_set("5\n\n1\n1\n3\n9998\n(f6.1)\n\n", false);
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_EQ(r.outcome.stop_kind, textio::StopKind::Failed);
  EXPECT_NE(r.outcome.console.find("\n *** data.txt, line 4, case 3: year 10000 lies beyond the "
                                   "years -999 to 9999 ***\n"),
            std::string::npos)
      << r.outcome.console;
  const SetResult fits = round_trip("5\n\n1\n1\n2\n9998\n(f6.1)\n\n");
  EXPECT_EQ(fits.record.first_year, 9998);
  EXPECT_EQ(fits.column(0), case_values(1, 2, 0));
}

// Answers that are asked again: a count of 0 or less (with its message), an answer that does
// not convert, a negative number of cases, a year that does not convert.
TEST_F(ReaditCasewise, AnswersAskedAgain) {
  write_file("data.txt", case_lines(2, 1));
  const SetResult r = round_trip(
      "5\n\n"
      "0\n-3\nx\n1\n"  // datasets
      "0\nabc\n1\n"    // variables
      "-1\nq\n2\n"     // cases
      "19x\n1990\n(f6.1)\n\n");
  EXPECT_EQ(r.record.first_year, 1990);
  EXPECT_EQ(r.record.n_years, 2);
  EXPECT_EQ(count_of(r.outcome.console, "*** Number of datasets must be >0 ***"), 2);
  EXPECT_EQ(count_of(r.outcome.console, "How many casewise datasets"), 4);
  EXPECT_EQ(count_of(r.outcome.console, "*** Number of variables must be >0 ***"), 1);
  EXPECT_EQ(count_of(r.outcome.console, "How many variables"), 3);
  EXPECT_EQ(count_of(r.outcome.console, "How many cases (H for help)"), 3);
  EXPECT_EQ(count_of(r.outcome.console, "Enter beginning year <RET> to skip"), 2);
}

// Counts beyond the capacities end the run with their messages on the console and listing.
TEST_F(ReaditCasewise, CapacitiesEndTheRun) {
  write_file("data.txt", case_lines(2, 1));
  const struct {
    const char* input;
    const char* console;
    const char* listing;
  } cases[] = {
      {"5\n\n2\n", "    *** Number of datasets too large (>  1 sets) ***",
       "         *** number of datasets too large (>  1 sets) ***"},
      {"5\n\n1\n11\n", "    *** Number of variables too large (>   10 variables) ***",
       "         *** Number of variables too large (>   10 variables) ***"},
      {"5\n\n1\n1\n21\n", "    *** Too many cases (>  20 cases) ***",
       "         *** Too many cases (>  20 cases) ***"},
  };
  for (const auto& c : cases) {
    const SetResult r = read_set(c.input, false, {}, 20, 10);
    EXPECT_TRUE(r.outcome.stopped) << c.input;
    EXPECT_EQ(r.outcome.stop_text, " ");
    EXPECT_NE(r.outcome.console.find(std::string("\n") + c.console + "\n\n"), std::string::npos)
        << r.outcome.console;
    EXPECT_NE(read_file("listing.txt").find(std::string("\n") + c.listing + "\n\n"),
              std::string::npos)
        << read_file("listing.txt");
  }
}

// "/" ends the run at every question; "B" where it is not offered is an ordinary answer.
TEST_F(ReaditCasewise, SlashEndsTheRun) {
  write_file("data.txt", case_lines(2, 1));
  for (const char* input :
       {"5\n\n/\n", "5\n\n1\n/\n", "5\n\n1\n1\n/\n", "5\n\n1\n1\n2\n/\n", "5\n\n1\n1\n2\n\n/\n",
        "5\n\n1\n1\n2\n\n(f6.1)\n/\n", "5\n\n1\n1\n2\n\n(f6.1)\nn\n/\n",
        "5\n\n1\n1\n2\n\n(f6.1)\nn\n1\n/\n"}) {
    const SetResult r = read_set(input, false);
    EXPECT_TRUE(r.outcome.stopped) << input;
    EXPECT_EQ(r.outcome.stop_text, " ") << input;
    EXPECT_TRUE(read_file("log.txt").find("Number of cases") == std::string::npos ||
                std::string(input).find("(f6.1)") != std::string::npos)
        << "the group's lines are written only when the format is accepted: " << input;
  }
}

// A second unreadable line in the dataset ends the run with the line and the case named; the
// first one is the title.
TEST_F(ReaditCasewise, SecondUnreadableLineEndsTheRun) {
  const std::vector<std::string> lines = lines_of(case_lines(5, 2));
  const struct {
    std::string data;
    int failing_case;
    std::string failing_line;
  } cases[] = {
      {"Title\n" + lines[0] + "\n" + lines[1] + "\nsecond text line\n" + lines[2] + "\n", 3,
       "second text line"},
      {lines[0] + "\nfirst bad\nsecond bad\n" + lines[1] + "\n", 2, "second bad"},
  };
  for (const auto& c : cases) {
    write_file("data.txt", c.data);
    const SetResult r = read_set("5\n\n1\n2\n4\n\n(2f6.1)\n", false);
    EXPECT_TRUE(r.outcome.stopped);
    EXPECT_EQ(r.outcome.stop_text, " ");
    char message[64];
    std::snprintf(message, sizeof message, "*** Read format error in case %3d ***", c.failing_case);
    EXPECT_NE(r.outcome.console.find(std::string("\n\n    ") + message + "\n\n " + c.failing_line +
                                     std::string(80 - c.failing_line.size(), ' ') + "\n\n"),
              std::string::npos)
        << r.outcome.console;
    const std::vector<std::string> listing = rtrimmed(lines_of(read_file("listing.txt")));
    const std::vector<std::string> tail{"", std::string("         ") + message, "",
                                        "         " + c.failing_line, ""};
    ASSERT_GE(listing.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(listing.end() - 5, listing.end()), tail);
    // Nothing is read into the set; the log ends with the format.
    EXPECT_EQ(rtrimmed(lines_of(read_file("log.txt"))).back(), at(" Data format:", 35, "(2f6.1)"));
  }
}

// A line that fails the formatted read after passing the probe is the title too, and the case
// is read from the next line without a new probe.
TEST_F(ReaditCasewise, LineFailingOnlyTheFormattedReadIsTheTitle) {
  write_file("data.txt", "2*7.0\n" + case_lines(2, 2));
  const SetResult r = round_trip("5\n\n1\n2\n2\n\n(2f6.1)\n\n");
  EXPECT_EQ(r.label(0), "2*7.0");
  EXPECT_EQ(r.column(1), case_values(1, 2, 1));
}

// End of file at the formatted read ends the run with its message; end of file at the probe
// (fewer lines than cases) is a fatal I/O error.
TEST_F(ReaditCasewise, EndOfFile) {
  write_file("data.txt", case_lines(1, 3));
  SetResult r = read_set("5\n\n1\n3\n1\n\n(2f6.1/f6.1)\n", false);
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_NE(r.outcome.console.find("\n    *** End of file encountered ***\n\n"), std::string::npos)
      << r.outcome.console;
  EXPECT_NE(read_file("listing.txt").find("\n         *** End of file encountered ***\n\n"),
            std::string::npos);

  write_file("data.txt", "Title\n" + case_lines(2, 3) + "\n\n");
  r = read_set("5\n\n1\n3\n3\n\n(3f6.1)\n", false);
  EXPECT_TRUE(r.outcome.fatal);
  EXPECT_FALSE(r.outcome.stopped);
}

// Regression: a case line holding fewer values than variables made the probe go on into the
// next line, and the formatted read then took that next line as the case, so the short line
// was dropped without a word and every later case moved one year. The probe now takes one
// line only: the short line is an unreadable line (here the second one, after the title).
TEST_F(ReaditCasewise, ShortCaseLineIsNotReplacedByTheNextLine) {
  const std::vector<std::string> lines = lines_of(case_lines(6, 3));
  write_file("data.txt", "Title\n" + lines[0] + "\n  12.5        14.5\n" + lines[2] + "\n" +
                             lines[3] + "\n" + lines[4] + "\n" + lines[5] + "\n");
  const SetResult r = read_set("5\n\n1\n3\n3\n\n(3f6.1)\n", false);
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_NE(r.outcome.console.find("*** Read format error in case   2 ***\n\n   12.5        14.5"),
            std::string::npos)
      << r.outcome.console;
}

// Regression: a format that cannot take a value failed before it reached a line, so the line
// before the case was taken as the title and shown as the failing line. Now the run ends
// with the reason, and no line is taken.
TEST_F(ReaditCasewise, FormatTakingNoValueEndsTheRunWithoutATitle) {
  write_file("data.txt", "Title\n" + case_lines(2, 1));
  for (const char* format : {"(10x)", "(f6.1", "f6.1"}) {
    const SetResult r = read_set(std::string("5\n\n1\n1\n2\n\n") + format + "\n", false);
    EXPECT_TRUE(r.outcome.stopped) << format;
    EXPECT_NE(r.outcome.console.find("*** Read format error in case   1 ***"), std::string::npos)
        << r.outcome.console;
    EXPECT_EQ(r.outcome.console.find("Data title:"), std::string::npos) << format;
  }
}

// Regression: a replayed count that the interactive questions refuse (an edited log) was used
// as it stood, and more datasets, variables or cases than the matrices hold overran them.
// Such counts now end the run with the question's message.
TEST_F(ReaditCasewise, ReplayedCountsOutsideTheCapacitiesEndTheRun) {
  write_file("data.txt", case_lines(3, 2));
  const std::string head = at(" Casewise data option:", 35, "   5") + "\n" +
                           at(" No casewise coordinates data:", 38, "0") + "\n" +
                           at(" Casewise coordinates format:", 35, "None") + "\n";
  const auto number = [](int value, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%*d", width, value);
    return std::string(buf);
  };
  const auto log_with = [&](int datasets, int vars, int n_cases) {
    return head + at(" Casewise datasets:", 34, number(datasets, 5)) + "\n" +
           at(" Number of variables:", 35, number(vars, 4)) + "\n" +
           at(" Number of cases:", 35, number(n_cases, 4)) + "\n" + at(" First year:", 35, "   1") +
           "\n" + at(" Data format:", 35, "(2f6.1)") + "\n" + at(" Common period okay:", 38, "Y") +
           "\n";
  };
  const struct {
    int datasets, vars, n_cases;
    const char* message;
  } cases[] = {
      {2, 2, 3, "*** Number of datasets too large (>  1 sets) ***"},
      {0, 2, 3, "*** Number of datasets must be >0 ***"},
      {1, 11, 3, "*** Number of variables too large (>   10 variables) ***"},
      {1, 0, 3, "*** Number of variables must be >0 ***"},
      {1, 2, 21, "*** Too many cases (>  20 cases) ***"},
      {1, 2, -1, "*** Number of cases must not be negative ***"},
  };
  for (const auto& c : cases) {
    write_file("old.txt", log_with(c.datasets, c.vars, c.n_cases));
    const SetResult r = read_set("", true, {}, 20, 10, "old.txt");
    EXPECT_TRUE(r.outcome.stopped) << c.message;
    EXPECT_NE(r.outcome.console.find(c.message), std::string::npos) << r.outcome.console;
  }
  // The same log with valid counts replays.
  write_file("old.txt", log_with(1, 2, 3));
  const SetResult ok = read_set("", true, {}, 20, 10, "old.txt");
  EXPECT_FALSE(ok.outcome.stopped || ok.outcome.fatal) << ok.outcome.console;
  EXPECT_EQ(ok.column(1), case_values(1, 3, 1));
}

// A replayed format longer than its 40 columns (an edited log) ends the run naming the line,
// where it was once cut; the "Lines skipped:" part that follows the field after a preview is
// no part of the format.
TEST_F(ReaditCasewise, ReplayedFormatLongerThanItsFieldEndsTheRun) {
  write_file("data.txt", "A line to skip\n" + case_lines(3, 2));
  const std::string head =
      at(" Casewise data option:", 35, "   5") + "\n" +
      at(" No casewise coordinates data:", 38, "0") + "\n" +
      at(" Casewise coordinates format:", 35, "None") + "\n" +
      at(" Casewise datasets:", 34, "    1") + "\n" + at(" Number of variables:", 35, "   2") +
      "\n" + at(" Number of cases:", 35, "   3") + "\n" + at(" First year:", 35, "   1") + "\n";
  const std::string format = "(2f6.1)";
  const std::string long_format = "(2f6.1," + std::string(34, ' ') + "1x)";  // 44 characters
  const std::string skipped = "  Lines skipped: 1";
  const struct {
    std::string line;  // the format line, line 8 of the log
    bool stops;
  } cases[] = {
      {at(" Data format:", 35, format), false},
      {at(" Data format:", 35, format + std::string(33, ' ')) + skipped, false},
      {at(" Data format:", 35, long_format), true},
      {at(" Data format:", 35, long_format) + skipped, true},
      {at(" Data format:", 35, format + std::string(35, ' ')) + skipped, true},
  };
  for (const auto& c : cases) {
    write_file("old.txt", head + c.line + "\n" + at(" Common period okay:", 38, "Y") + "\n");
    const SetResult r = read_set("", true, {}, 200, 3301, "old.txt");
    EXPECT_EQ(r.outcome.stopped, c.stops) << c.line << "\n" << r.outcome.console;
    EXPECT_FALSE(r.outcome.fatal) << r.outcome.fatal_message;
    const std::string message =
        "*** The answer on line 8 of the old log file is too long: it may have at most 40 "
        "characters (columns 35-74) ***";
    EXPECT_EQ(r.outcome.console.find(message) != std::string::npos, c.stops) << c.line;
    if (c.stops) {
      EXPECT_EQ(r.outcome.stop_kind, textio::StopKind::Failed);
    } else {
      EXPECT_EQ(r.column(1), case_values(1, 3, 1)) << c.line;
    }
  }
}

// A replayed dataset count is read from columns 34-38.
TEST_F(ReaditCasewise, ReplayedLineThatDoesNotConvertIsFatal) {
  write_file("data.txt", case_lines(3, 2));
  write_file("old.txt", at(" Casewise data option:", 35, "   5") + "\n" +
                            at(" No casewise coordinates data:", 38, "0") + "\n" +
                            at(" Casewise coordinates format:", 35, "None") + "\n" +
                            at(" Casewise datasets:", 34, "one") + "\n");
  EXPECT_TRUE(read_set("", true, {}, 200, 3301, "old.txt").outcome.fatal);
}

}  // namespace
}  // namespace tavik::test
