// untabber program tests: rows rewritten under typed row formats, the integer first column,
// title copies, the end of the table, and the error pass that starts again from the top.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "untabber_run.h"
#include "utf16_file.h"

namespace {

using untabber_test::asked;
using untabber_test::contains;
using untabber_test::count_of;
using untabber_test::prompt;
using untabber_test::Session;

struct FormatCase {
  const char* name;
  std::string table;     // the tab delimited data file
  const char* columns;   // answer to "How many columns of data?"
  const char* format;    // the typed row format
  const char* integer;   // answer to "Is the first data column INTEGER? Y/N"
  std::string detabbed;  // expected output file
};

// Expected files were checked against gfortran writing the same values under the same format.
const std::vector<FormatCase> kCases = {
    {"TwelveValuesUnderTenFieldsGiveTwoRecords",
     "-1.75\t-0.5\t0.75\t2\t3.25\t4.5\t5.75\t7\t8.25\t9.5\t10.75\t12\n", "12", "(10F7.3)", "n",
     " -1.750 -0.500  0.750  2.000  3.250  4.500  5.750  7.000  8.250  9.500\n"
     " 10.750 12.000\n"},
    {"IntegerFirstColumnTruncatesTowardZero",
     "1988.7\t12.345\t-0.5\t3\n-0.5\t12.345\t-0.5\t3\n-1999.9\t0\t0\t0\n", "4", "(I5,3F8.2)", "Y",
     " 1988   12.35   -0.50    3.00\n    0   12.35   -0.50    3.00\n"
     "-1999    0.00    0.00    0.00\n"},
    {"RealDescriptorsFEAndG", "12.5,-0.00123,0.5,123456.7\n", "4", "(F8.2,E12.4,G12.4,G12.4)", "n",
     "   12.50 -0.1230E-02  0.5000      0.1235E+06\n"},
    {"TabulatorsMoveBothWays", "1901\t2.5\n", "2", "(I4,T12,F6.2,T2,'#',TR3,'*')", "y",
     "1#01 *       2.50\n"},
    {"LiteralsAndAGroup", "1902 1 2 3\n", "4", "(I4,' | ',2(F5.1,','),2X,F4.1)", "y",
     "1902 |   1.0,  2.0,   3.0\n"},
    {"ReversionToTheLastGroup", "1903 1 2 3 4 5 6 7\n", "8", "(I4/(3F6.2))", "y",
     "1903\n  1.00  2.00  3.00\n  4.00  5.00  6.00\n  7.00\n"},
    {"BlanksAndSignControl", "1904 0.25 7\n", "3", "(I4,2X,F5.2,1X,SP,F6.1)", "y",
     "1904   0.25   +7.0\n"},
    // A row of values separated by blanks may run over several lines; one of TABs or commas
    // stands on its line.
    {"RowsOverSeveralLinesAndCommaRows", "1 2\n3\n4 5,6\n7,8,9\n", "3", "(3F4.1)", "n",
     " 1.0 2.0 3.0\n 4.0 5.0 6.0\n 7.0 8.0 9.0\n"},
    // A byte-order mark before the first row is no part of its first value.
    {"ByteOrderMarkBeforeTheFirstRow", "\357\273\2771901\t1.5\t2.5\n1902\t1.6\t2.6\n", "3",
     "(I5,2F5.1)", "y", " 1901  1.5  2.5\n 1902  1.6  2.6\n"},
    // A lone CR ends a line as CR LF does (old Mac files).
    {"CarriageReturnLineEnds", "1901\t1.5\r1902\t1.6\r\n1903\t1.7\r", "2", "(I5,F5.1)", "y",
     " 1901  1.5\n 1902  1.6\n 1903  1.7\n"},
    // A spreadsheet's "Unicode text" (UTF-16 after its byte-order mark) reads as its plain text.
    {"SpreadsheetUnicodeText", harness::utf16_file(u"1901\t1.5\r\n1902\t1.6\r\n"), "2", "(I5,F5.1)",
     "y", " 1901  1.5\n 1902  1.6\n"},
    // A value of many digits rounds once to 4 bytes, as gfortran reads it: through 8 bytes it
    // rounded twice and came out one unit higher (3.7494692E-07).
    {"ManyDigitsRoundOnceToFourBytes", "3.749469073e-07\n", "1", "(1PE15.7)", "n",
     "  3.7494689E-07\n"},
    // Fault mended: an integer first column was read as a 4-byte real, which holds whole
    // numbers up to 2^24 alone, and was written with other digits (16777216, 1000000000,
    // -123456792). It keeps its digits; a lone column too.
    {"IntegerFirstColumnKeepsItsDigits", "16777217\t1.5\n999999999\t2.5\n-123456789\t3\n", "2",
     "(I10,F5.1)", "y", "  16777217  1.5\n 999999999  2.5\n-123456789  3.0\n"},
    {"LoneIntegerColumn", "1901\n1902\n", "1", "(I5)", "y", " 1901\n 1902\n"},
    // An infinity written as such is a value, not a number beyond range: the row that holds
    // it is read again to tell the two apart, and the rows after it follow in order.
    {"InfinityWrittenAsSuchIsKept", "1\tInf\n2\t3\n", "2", "(2F9.1)", "n",
     "      1.0 Infinity\n      2.0      3.0\n"},
};

// A case shows as its name, in failure messages and in the test names ctest lists.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class UntabberFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(UntabberFormat, WritesTheExpectedFile) {
  const FormatCase& c = GetParam();
  Session run;
  run.write_file("table.txt", c.table);
  harness::RunResult r =
      run.answer({"table.txt", "out.txt", "m", "n", c.columns, c.format, c.integer, ""});
  EXPECT_EQ(r.exit_code, 0) << r.transcript;
  EXPECT_EQ(run.read_file("out.txt"), c.detabbed);
}

INSTANTIATE_TEST_SUITE_P(Cases, UntabberFormat, testing::ValuesIn(kCases));

TEST(UntabberRows, SummaryCountsTheRowsWritten) {
  Session run;
  run.write_file("table.txt", "1 2 3\n4 5 6\n\n");
  harness::RunResult r = run.answer({"table.txt", "out.txt", "m", "n", "3", "(3F4.1)", "n", ""});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(
      contains(r.transcript, "\n Data file with   3 columns and    2 rows has been detabbed\n\n"))
      << r.transcript;
}

TEST(UntabberRows, TwelveHundredColumnsShowAsterisks) {
  Session run;
  std::string row;
  for (int i = 1; i <= 1200; ++i) row += std::to_string(i % 10) + "\t";
  run.write_file("table.txt", row + "\n");
  harness::RunResult r =
      run.answer({"table.txt", "out.txt", "m", "n", "1200", "(1200F2.0)", "n", ""});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(contains(r.transcript, " Data file with *** columns and    1 rows has been detabbed"))
      << r.transcript;
  std::string expected;
  for (int i = 1; i <= 1200; ++i) expected += std::to_string(i % 10) + ".";
  EXPECT_EQ(run.read_file("out.txt"), expected + "\n");
}

// A zero-width field under a large scale factor is as long as the value needs: the row is
// written whole, after the title line, and the run ends normally.
TEST(UntabberRows, ZeroWidthFieldsUnderLargeScaleFactorAreWrittenWhole) {
  Session run;
  run.write_file("table.txt", "Title\n1\t3e38\t2\n");
  harness::RunResult r =
      run.answer({"table.txt", "out.txt", "m", "y", "1", "3", "(1000p,3f0.1)", "n", ""});
  EXPECT_EQ(r.exit_code, 0) << r.transcript;
  const std::string zeros(1000, '0');
  EXPECT_EQ(run.read_file("out.txt"), "Title" + std::string(4800, ' ') + "\n1" + zeros + ".03" +
                                          std::string(1038, '0') + ".02" + zeros + ".0\n");
}

TEST(UntabberTitles, TitleLinesAreCopiedAs4805Characters) {
  Session run;
  const std::string long_title = std::string(4805, 'x') + "cut";
  run.write_file("table.txt", "Site\tWidth\n" + long_title + "\n1901\t0.5\n");
  harness::RunResult r =
      run.answer({"table.txt", "out.txt", "m", "y", "2", "2", "(I5,F6.2)", "y", ""});
  EXPECT_EQ(r.exit_code, 0);
  const std::string first = "Site    Width";
  EXPECT_EQ(run.read_file("out.txt"), first + std::string(4805 - first.size(), ' ') + "\n" +
                                          std::string(4805, 'x') + "\n 1901  0.50\n");
}

TEST(UntabberTitles, FewerTitleLinesThanStatedIsFatal) {
  Session run;
  run.write_file("table.txt", "Site\n");
  harness::RunResult r =
      run.answer({"table.txt", "out.txt", "m", "y", "3", "2", "(I5,F6.2)", "y", ""});
  EXPECT_FALSE(r.timed_out);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_FALSE(contains(r.transcript, "has been detabbed"));
}

// Fault mended: a row that does not read sent the user back to the row format, again and
// again, though the rows are read free form whatever the format. The run now ends on its data
// (exit 3), naming the file and the line, and the rows read before it stay written. Fault
// mended too: "An error has been encountered reading line:" showed the count of rows written
// (2 here) beside the line of the file named after it (4): it shows the line of the file, also
// where a row runs over several lines.
TEST(UntabberRows, RowThatDoesNotReadEndsTheRun) {
  const struct {
    std::string table;
    std::string line;
    std::string written;
  } cases[] = {
      {"Title\n1901 1.5\n1902 2.5\n1903 x\n1904 4.5\n", "4",
       "\n      1901               1.500\n      1902               2.500\n"},
      {"Title\n1901\n1.5\n1902\nx\n", "5", "\n      1901               1.500\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    Session run;
    run.write_file("table.txt", c.table);
    harness::RunResult r =
        run.answer({"table.txt", "out.txt", "m", "y", "1", "2", "(I10,F20.3)", "y", ""});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 3) << r.transcript;
    EXPECT_TRUE(contains(r.transcript, asked("Is the first data column INTEGER? Y/N", "y") +
                                           "\n An error has been encountered reading line:    " +
                                           c.line + "\n *** table.txt, line " + c.line +
                                           ": cannot read 'x' as a real number (item 2); no row "
                                           "format can mend this line: correct the file, or "
                                           "declare its title lines ***\n"))
        << r.transcript;
    EXPECT_EQ(count_of(r.transcript, " Groovy, huh?\n"), 1);
    EXPECT_EQ(run.read_file("out.txt"), "Title" + std::string(4800, ' ') + c.written);
  }
}

// Fault mended: spreadsheet shapes were read into other cells with exit 0 (an empty cell took
// the next value, or the next row's year; a null kept the row before's value; 1,5 read as 1 and
// 5; a short row of TABs took the next row's year; a line of more values than the columns
// gave its last ones to the next row; a row that the file ended inside was dropped). No row
// format can mend them: the run stops (exit 3) naming the file, line and column (and the two
// counts of values), whether TABs are expanded or kept, and asks for no new format.
TEST(UntabberRows, SpreadsheetShapesStopTheRun) {
  const struct {
    const char* name;
    std::string table;
    std::string message;
  } cases[] = {
      {"empty cell between TABs", "year\ta\tb\tc\n1901\t1.5\t2.5\t3.5\n1902\t1.6\t\t3.6\n",
       "table.txt, line 3, column 10: cell 3 is empty; every cell between TABs must hold a value"},
      {"empty last cell", "year\ta\tb\tc\n1901\t1.5\t2.5\t3.5\n1902\t1.6\t2.6\t\n1903\t1\t2\t3\n",
       "table.txt, line 3, column 14: cell 4 is empty; every cell between TABs must hold a value"},
      {"empty cell between commas", "year,a,b,c\n1901,1.5,2.5,3.5\n1902,1.6,,3.6\n",
       "table.txt, line 3, column 10: cell 3 is empty; a value must stand between every two "
       "commas"},
      {"decimal commas", "year\ta\tb\tc\n1901\t1,5\t2,5\t3,5\n",
       "table.txt, line 2, column 7: '1,5' has a decimal comma; write numbers with a decimal "
       "point"},
      {"a number beyond 4-byte reals",
       "year\ta\tb\tc\n1901\t1.5\t2.5\t3.5\n1902\t1.6\t-1e39\t3.6\n",
       "table.txt, line 3, value 3 of the row: -1.0000E+39 is too large a value (largest "
       "magnitude 3.4E+38)"},
      {"such a number in a row over several lines",
       "year a b c\n1901 1.5 2.5 3.5\n1902 1.6\n\n-1e39 3.6\n1903 1.7 2.7 3.7\n",
       "table.txt, line 5, value 3 of the row: -1.0000E+39 is too large a value (largest "
       "magnitude 3.4E+38)"},
      // A row of TABs or commas ends at its line end: a short one took the next row's year.
      {"a short TAB row", "year\ta\tb\tc\n1901\t1.5\t2.5\t3.5\n1902\t1.6\t2.6\n1903\t1\t2\t3\n",
       "table.txt, line 3, column 13: the line holds 3 values where a row has 4; a row with "
       "TABs or commas ends at its line end"},
      {"a TAB row of more values", "year\ta\tb\tc\n1901\t1.5\t2.5\t3.5\t4.5\n",
       "table.txt, line 2, column 18: the line holds 5 values where a row has 4"},
      {"a short comma row", "year,a,b,c\n1901,1.5,2.5,3.5\n1902,1.6,2.6\n1903,1,2,3\n",
       "table.txt, line 3, column 13: the line holds 3 values where a row has 4; a row with "
       "TABs or commas ends at its line end"},
      {"a line of more values", "year a b c\n1901 1.5 2.5 3.5\n1902 1.6 2.6 3.6 1903\n",
       "table.txt, line 3, column 18: the line holds 5 values where a row has 4"},
      {"a row that begins inside a line", "year a b c\n1901 1.5\n2.5 3.5 1902\n1.6 2.6 3.6\n",
       "table.txt, line 3, column 9: the line holds 3 values where the row needs 2 more; begin "
       "each row on a new line"},
      {"a file that ends inside a row", "year a b c\n1901 1.5 2.5 3.5\n1902 1.6 2.6\n",
       "table.txt, line 3: the file ends inside the row that begins on this line: it holds 3 "
       "of its 4 values"},
      {"a '/' in a row", "year a b c\n1901 1.5 2.5 3.5\n1902 1.6 / 3.6\n",
       "table.txt, line 3, column 10: a '/' where value 3 of 4 is due; write every value (a "
       "'/' leaves the rest unread)"},
      {"a null value in a row", "year a b c\n1901 1.5 2.5 3.5\n1902 1.6 2* \n",
       "table.txt, line 3, column 10: '2*' is a null value (a repeat count without a number) "
       "where value 3 of 4 is due; write every value"},
  };
  for (const auto& c : cases) {
    for (const char* tabsize : {"8", "0"}) {
      SCOPED_TRACE(std::string(c.name) + ", TABSIZE " + tabsize);
      Session run;
      run.write_file("table.txt", c.table);
      const harness::RunResult r = run.run("table.txt\nout.txt\nm\ny\n1\n4\n(i5,3f8.2)\ny\n\n",
                                           std::chrono::seconds(20), {{"TABSIZE", tabsize}});
      EXPECT_EQ(r.exit_code, 3) << r.transcript;
      EXPECT_TRUE(contains(r.transcript, "\n *** " + c.message + " ***\nPress RETURN"))
          << r.transcript;
      EXPECT_EQ(count_of(r.transcript, "Enter your groovy format now"), 1);
      EXPECT_FALSE(contains(r.transcript, "has been detabbed"));
      EXPECT_FALSE(contains(run.read_file("out.txt"), " 1902")) << run.read_file("out.txt");
    }
  }
}

// Fault mended: a first column written as an integer took any value: 3000000000 (and NaN) was
// written as -2147483648, exit 0. A value beyond the years' bound stops the run naming its line
// (the line the row begins on) and what to answer instead.
TEST(UntabberRows, IntegerFirstColumnBeyondTheYearsStopsTheRun) {
  const struct {
    const char* table;
    const char* message;
  } cases[] = {
      {"1901\t1.5\n3000000000\t1.6\n",
       "table.txt, line 2, value 1 of the row: year 3000000000 lies beyond the years -999999999 "
       "to 999999999"},
      {"1901 1.5\n-1e12\n1.6\n",
       "table.txt, line 2, value 1 of the row: year -1000000000000 "
       "lies beyond the years -999999999 to 999999999"},
      {"1901,1.5\nNaN,1.6\n", "table.txt, line 2, value 1 of the row: NaN is not a finite number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    Session run;
    run.write_file("table.txt", c.table);
    const harness::RunResult r =
        run.answer({"table.txt", "out.txt", "m", "n", "2", "(i11,f8.2)", "y", ""});
    EXPECT_EQ(r.exit_code, 3) << r.transcript;
    EXPECT_TRUE(contains(r.transcript,
                         std::string("\n *** ") + c.message +
                             " ***\n *** The first column is written as an integer (a year): "
                             "answer N to \"Is the first data column INTEGER?\" to write it as a "
                             "real ***\n"))
        << r.transcript;
    EXPECT_EQ(run.read_file("out.txt"), "       1901    1.50\n");
  }
}

// A spreadsheet's "Unicode text" that holds a character beyond Latin-1 is refused as the
// preview reaches it (exit 3), naming the file, the line and the column, where it once stopped
// with "cannot read '\0'".
TEST(UntabberRows, UnicodeTextWithACharacterBeyondLatin1IsRefused) {
  Session run;
  run.write_file("table.txt", harness::utf16_file(u"year\ta\tb\n1901\t1.5\t2.5\n"
                                                  u"1902\t1.6\t2\u20AC6\n"));
  const harness::RunResult r = run.answer({"table.txt", "out.txt", "m", "y", "1", "3", "", ""});
  EXPECT_EQ(r.exit_code, 3) << r.transcript;
  EXPECT_TRUE(contains(r.transcript,
                       "\n *** table.txt, line 3, column 11: the character U+20AC is beyond "
                       "Latin-1, which is all that is read of a UTF-16 file: replace it, or save "
                       "the file as plain text ***\nPress RETURN"))
      << r.transcript;
}

// A row format the interpreter cannot use ends the run with a fatal I/O error whose message
// names the write, the output unit and the format.
TEST(UntabberRestart, RejectedRowFormatIsFatal) {
  for (const char* format : {"10F7.3", "(10Q7.3)", "(I5,F6.2"}) {
    Session run;
    run.write_file("table.txt", "1 2\n");
    harness::RunResult r = run.answer({"table.txt", "out.txt", "m", "n", "2", format, "n", ""});
    EXPECT_FALSE(r.timed_out) << format;
    EXPECT_NE(r.exit_code, 0) << format;
    EXPECT_FALSE(contains(r.transcript, "has been detabbed")) << format;
    const std::size_t at = r.transcript.find("Fatal I/O error in WRITE on unit 11");
    ASSERT_NE(at, std::string::npos) << r.transcript;
    const std::string message = r.transcript.substr(at, r.transcript.find('\n', at) - at);
    EXPECT_TRUE(contains(message, format)) << message;
  }
}

}  // namespace
