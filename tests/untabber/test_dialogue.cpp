// untabber program tests: the file questions, the preview pager, the count questions and the
// faults of the dialogue (same file twice, column counts out of range, end of console input).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "untabber_run.h"

namespace {

using untabber_test::asked;
using untabber_test::contains;
using untabber_test::count_of;
using untabber_test::end_of_snoop;
using untabber_test::end_prompt;
using untabber_test::kPressReturn;
using untabber_test::kRuler;
using untabber_test::numbered_lines;
using untabber_test::page_prompt;
using untabber_test::preview_line;
using untabber_test::prompt;
using untabber_test::Session;

const std::string kSnoopHeading = "\n Snooping in the data file (first 70 characters/line):\n";

// The preview lines first..last of numbered_lines().
std::string preview_lines(int first, int last) {
  std::string s;
  for (int i = first; i <= last; ++i) {
    s += preview_line(i, std::to_string(i) + " " + std::to_string(10 * i));
  }
  return s;
}

TEST(UntabberDialogue, WholeRunOfASmallTable) {
  Session run;
  run.write_file("in.txt", "1988.7\t1.5\t2.25\n1989\t-1\t3\n");
  harness::RunResult r = run.answer({"in.txt", "out.txt", "m", "n", "3", "(I5,2F7.2)", "y", ""});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(r.timed_out);
  const std::string expected =
      "\n Open tab delimited data file\n" + asked("File name (/ to exit)", "in.txt") +
      "\n Open output file for detabbed data\n" + asked("File name (/ to exit)", "out.txt") +
      "\n This is what your data looks like:\n" + kSnoopHeading + kRuler +
      preview_line(1, "1988.7  1.5     2.25") + preview_line(2, "1989    -1      3") +
      end_of_snoop(2) + end_prompt("m") + "\n" + asked("Is there a title line? Y/N", "n") + "\n" +
      asked("How many columns of data?", "3") +
      " The data will be read in FREE FORM format\n"
      "\n What format shall the data be saved in? You know\n"
      " a nice FORTRAN format like (10F7.3). Presently,\n"
      " you can save the first column of data in INTEGER\n"
      " format (say if you have years in column 1). However,\n"
      " the other columns MUST be saved in floating point\n"
      " format, in whatever form you want. Groovy, huh?\n"
      "\n" +
      asked("Enter your groovy format now", "(I5,2F7.2)") +
      asked("Is the first data column INTEGER? Y/N", "y") +
      "\n Data file with   3 columns and    2 rows has been detabbed\n\n" + kPressReturn + "\n\n";
  EXPECT_EQ(r.transcript, expected);
  EXPECT_EQ(run.read_file("out.txt"), " 1988   1.50   2.25\n 1989  -1.00   3.00\n");
  EXPECT_EQ(run.read_file("in.txt"), "1988.7\t1.5\t2.25\n1989\t-1\t3\n");
}

// A file name or row format longer than its 40 characters is refused and asked again: the file
// of the cut name is not opened in place of the one typed, and the cut format (which lost its
// closing parenthesis) is not used.
TEST(UntabberDialogue, AnswersLongerThanTheirBufferAreAskedAgain) {
  Session run;
  const std::string cut = std::string(36, 'i') + ".txt";
  run.write_file(cut, "9 9 9\n");
  run.write_file("in.txt", "1988.7\t1.5\t2.25\n1989\t-1\t3\n");
  const std::string long_format = "(I5," + std::string(33, ' ') + "2F7.2)";
  const harness::RunResult r = run.answer(
      {cut + "x", "in.txt", "out.txt", "m", "n", "3", long_format, "(I5,2F7.2)", "y", ""});
  EXPECT_EQ(r.exit_code, 0) << r.transcript;
  const std::string message =
      "\n *** The answer is too long: it may have at most 40 characters ***\n";
  EXPECT_TRUE(contains(r.transcript, asked("File name (/ to exit)", cut + "x") + message +
                                         asked("File name (/ to exit)", "in.txt")))
      << r.transcript;
  EXPECT_TRUE(contains(r.transcript, asked("Enter your groovy format now", long_format) + message +
                                         "\n" +
                                         asked("Enter your groovy format now", "(I5,2F7.2)")))
      << r.transcript;
  EXPECT_EQ(run.read_file("out.txt"), " 1988   1.50   2.25\n 1989  -1.00   3.00\n");
}

TEST(UntabberPreview, ReturnAtTheFirstPageOfSevenLines) {
  Session run;
  run.write_file("in.txt", numbered_lines(7));
  harness::RunResult r = run.answer({"in.txt", "out.txt", "", "m", "n", "2", "(2F6.1)", "n", ""});
  EXPECT_EQ(r.exit_code, 0);
  const std::string expected = kSnoopHeading + kRuler + preview_lines(1, 5) + page_prompt("") +
                               kRuler + preview_lines(6, 7) + end_of_snoop(7) + end_prompt("m");
  EXPECT_TRUE(contains(r.transcript, expected)) << r.transcript;
  EXPECT_EQ(count_of(run.read_file("out.txt"), "\n"), 7);
}

TEST(UntabberPreview, ReadToEndShowsTheLastFiveOfTwelveLines) {
  Session run;
  run.write_file("in.txt", numbered_lines(12));
  harness::RunResult r = run.answer({"in.txt", "out.txt", "e", "M", "n", "2", "(2F6.1)", "n", ""});
  EXPECT_EQ(r.exit_code, 0);
  const std::string expected = kSnoopHeading + kRuler + preview_lines(1, 5) + page_prompt("e") +
                               "\n Last 5 lines in file (first 70 characters):\n" + kRuler +
                               preview_lines(8, 12) + end_of_snoop(12) + end_prompt("M");
  EXPECT_TRUE(contains(r.transcript, expected)) << r.transcript;
}

TEST(UntabberPreview, MainAtAPagePromptReturnsAtOnce) {
  Session run;
  run.write_file("in.txt", numbered_lines(12));
  harness::RunResult r = run.answer({"in.txt", "out.txt", "", "M", "n", "2", "(2F6.1)", "n", ""});
  EXPECT_EQ(r.exit_code, 0);
  const std::string expected = kSnoopHeading + kRuler + preview_lines(1, 5) + page_prompt("") +
                               kRuler + preview_lines(6, 10) + page_prompt("M") + end_of_snoop(10) +
                               "\n" + prompt("Is there a title line? Y/N");
  EXPECT_TRUE(contains(r.transcript, expected)) << r.transcript;
  // The file was rewound: every row reaches the output.
  EXPECT_EQ(count_of(run.read_file("out.txt"), "\n"), 12);
}

TEST(UntabberPreview, AnotherPassAfterTheEndStartsFromLineOne) {
  Session run;
  run.write_file("in.txt", numbered_lines(3));
  harness::RunResult r = run.answer({"in.txt", "out.txt", "", "m", "n", "2", "(2F6.1)", "n", ""});
  EXPECT_EQ(r.exit_code, 0);
  const std::string pass = preview_lines(1, 3) + end_of_snoop(3);
  EXPECT_TRUE(contains(r.transcript,
                       kSnoopHeading + kRuler + pass + end_prompt("") + pass + end_prompt("m")))
      << r.transcript;
  EXPECT_EQ(count_of(r.transcript, "Snooping"), 1);
}

TEST(UntabberPreview, LinesAreCutAt70AndTabsShownAsBlanksWhenKept) {
  Session run;
  const std::string long_line = std::string(69, 'a') + "bc";
  run.write_file("in.txt", long_line + "\n1\t2\n");
  // Title line declared, so the long line is copied, not read as a row.
  harness::RunResult r = run.answer({"in.txt", "out.txt", "m", "y", "1", "2", "(2F4.0)", "n", ""});
  EXPECT_TRUE(contains(r.transcript, preview_line(1, std::string(69, 'a') + "b")));
  EXPECT_TRUE(contains(r.transcript, preview_line(2, "1       2"))) << r.transcript;

  // With a tab width of 0 the TABs reach the preview, which shows them as blanks.
  r = run.run("in.txt\nout.txt\nm\ny\n1\n2\n(2F4.0)\nn\n\n", std::chrono::seconds(20),
              {{"TABSIZE", "0"}});
  EXPECT_TRUE(contains(r.transcript, preview_line(2, "1 2"))) << r.transcript;
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(run.read_file("out.txt"), long_line + std::string(4805 - 71, ' ') + "\n  1.  2.\n");
}

// An input that does not open is refused with the system's reason and asked again: a missing
// file, and a FIFO, which would make the read wait for a writer (only regular files are read).
TEST(UntabberFiles, InputThatDoesNotOpenIsAskedAgainWithItsReason) {
  struct Case {
    const char* name;
    bool fifo;
    std::string reason;
  };
  const Case cases[] = {
      {"nothere.txt", false, "cannot open file 'nothere.txt': No such file or directory"},
      {"pipe", true, "cannot open 'pipe': it is a FIFO, and the program reads regular files only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session run;
    run.write_file("in.txt", "1 2\n");
    if (c.fifo) {
      ASSERT_EQ(::mkfifo((run.dir() / c.name).c_str(), 0600), 0);
    }
    harness::RunResult r =
        run.answer({c.name, "in.txt", "out.txt", "m", "n", "2", "(2F4.0)", "n", ""});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(
        contains(r.transcript, asked("File name (/ to exit)", c.name) +
                                   "\n *** FILE CANNOT BE OPENED. TRY AGAIN OR BAILOUT ***\n *** " +
                                   c.reason + " ***\n" + asked("File name (/ to exit)", "in.txt")))
        << r.transcript;
    EXPECT_EQ(run.read_file("out.txt"), "  1.  2.\n");
  }
}

// "/" in column 1 ends the run whatever follows it: also a path longer than the 40 characters
// of a name (once refused as too long and asked again).
TEST(UntabberFiles, SlashAtANameEndsTheRun) {
  const std::string long_path = "/" + std::string(50, 'a');
  for (const std::string& name : {std::string("/"), std::string("/tmp/in.txt"), long_path}) {
    SCOPED_TRACE(name);
    Session run;
    run.write_file("in.txt", "1 2\n");
    harness::RunResult r = run.answer({"in.txt", name, ""});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(contains(r.transcript, asked("File name (/ to exit)", name) + kPressReturn))
        << r.transcript;
    EXPECT_FALSE(contains(r.transcript, "This is what your data looks like"));
  }
}

TEST(UntabberFiles, ExistingOutputIsReplaced) {
  Session run;
  run.write_file("in.txt", "1 2\n");
  run.write_file("out.txt", "old line one\nold line two\nold line three\n");
  harness::RunResult r = run.answer({"in.txt", "out.txt", "m", "n", "2", "(2F4.0)", "n", ""});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(run.read_file("out.txt"), "  1.  2.\n");
}

// Fault mended: naming the input file again as the output truncated the table before it was
// read. The second connection is refused with a message and the name asked again.
TEST(UntabberFiles, SameFileAsInputAndOutputIsRefused) {
  Session run;
  const std::string table = "1 2\n3 4\n";
  run.write_file("in.txt", table);
  harness::RunResult r =
      run.answer({"in.txt", "in.txt", "./in.txt", "out.txt", "m", "n", "2", "(2F4.0)", "n", ""});
  EXPECT_EQ(r.exit_code, 0);
  const std::string refused =
      "\n *** FILE IS ALREADY OPEN: INPUT AND OUTPUT MUST BE DIFFERENT FILES. TRY AGAIN OR "
      "BAILOUT ***\n";
  EXPECT_EQ(count_of(r.transcript, refused), 2) << r.transcript;
  EXPECT_EQ(run.read_file("in.txt"), table);
  EXPECT_EQ(run.read_file("out.txt"), "  1.  2.\n  3.  4.\n");
}

TEST(UntabberCounts, UnreadableCountsAreAskedAgain) {
  Session run;
  run.write_file("in.txt", "title\n1 2\n");
  harness::RunResult r =
      run.answer({"in.txt", "out.txt", "m", "Y", "one", "1", "two", "2", "(2F4.0)", "n", ""});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(count_of(r.transcript, prompt("How many title lines?")), 2);
  EXPECT_EQ(count_of(r.transcript, prompt("How many columns of data?")), 2);
  EXPECT_EQ(run.read_file("out.txt"), "title" + std::string(4800, ' ') + "\n  1.  2.\n");
}

// Fault mended: a column count above the row capacity overran the row, and one below 1 read
// nothing, so the row loop never ended. Both are refused and asked again.
TEST(UntabberCounts, ColumnCountOutsideOneTo15000IsRefused) {
  Session run;
  run.write_file("in.txt", "1 2\n");
  harness::RunResult r =
      run.answer({"in.txt", "out.txt", "m", "n", "0", "-3", "15001", "2", "(2F4.0)", "n", ""});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(count_of(r.transcript, "\n *** THE NUMBER OF COLUMNS MUST BE FROM 1 TO 15000 ***\n"), 3)
      << r.transcript;
  EXPECT_EQ(run.read_file("out.txt"), "  1.  2.\n");
}

TEST(UntabberCounts, FifteenThousandColumnsAreAccepted) {
  Session run;
  std::string row;
  for (int i = 0; i < 15000; ++i) row += "1 ";
  run.write_file("in.txt", row + "\n");
  harness::RunResult r = run.answer({"in.txt", "out.txt", "m", "n", "15000", "(F2.0)", "n", ""});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(
      contains(r.transcript, " Data file with *** columns and    1 rows has been detabbed"));
  EXPECT_EQ(count_of(run.read_file("out.txt"), "1.\n"), 15000);
}

// Fault mended: a table whose title line was not declared failed at its first row on every
// pass, asking for row formats without end; the run now ends at once on its data.
TEST(UntabberCounts, UndeclaredTitleLineEndsTheRun) {
  Session run;
  run.write_file("in.txt", "Year Width\n1901 1.5\n");
  harness::RunResult r = run.answer({"in.txt", "out.txt", "m", "n", "2", "(I5,F6.2)", "y", ""});
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_TRUE(contains(r.transcript, "\n *** in.txt, line 1: cannot read 'Year'")) << r.transcript;
  EXPECT_EQ(count_of(r.transcript, prompt("Enter your groovy format now")), 1);
}

// Fault mended: output on a full device printed the success text, then the error at the
// close. The error comes once, with its reason, and the success text never shows.
TEST(UntabberWriteErrors, OutputOnAFullDeviceIsReportedInsteadOfTheSuccess) {
  Session run;
  run.write_file("in.txt", "1988\t1.5\n1989\t-1\n");
  ASSERT_EQ(::symlink("/dev/full", (run.dir() / "out.txt").c_str()), 0);
  harness::RunResult r = run.answer({"in.txt", "out.txt", "m", "n", "2", "(I5,F7.2)", "y", ""});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(
      r.transcript, asked("Is the first data column INTEGER? Y/N", "y") +
                        " *** Fatal I/O error in CLOSE on unit 11 (file 'out.txt'): write failed "
                        "on 'out.txt': No space left on device\n" +
                        kPressReturn))
      << r.transcript;
  EXPECT_FALSE(contains(r.transcript, "has been detabbed"));
}

// SIGHUP at a question (the output file open): the run ends at once with status 129, saying
// so, and the output file is closed.
TEST(UntabberInterrupts, SignalAtAQuestionEndsTheRun) {
  Session run;
  run.write_file("in.txt", "1988\t1.5\n");
  const harness::RunResult r = run.run_interrupted(
      "in.txt\nout.txt\nm\n", {"Is there a title line?", SIGHUP, {}}, std::chrono::seconds(20));
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 128 + SIGHUP);
  EXPECT_TRUE(r.transcript.ends_with(prompt("Is there a title line? Y/N") +
                                     "\n *** The run was interrupted by SIGHUP ***\n"))
      << r.transcript;
  EXPECT_EQ(run.read_file("out.txt"), "");
}

}  // namespace
