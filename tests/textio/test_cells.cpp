// Reads of data files with their lines checked as rows of cells: empty cells between TABs or
// commas, decimal commas and two values in one TAB cell stop the run naming the file, line and
// column, with TABs expanded and kept; lines that keep the rules read as a plain free-form
// read does; console answers are not checked.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "textio/io.h"

namespace {

using textio::CellRule;
using textio::IoStatus;
using textio::OpenStatus;
using textio_test::ScopedEnv;
using textio_test::TempFolder;

class Cells : public ::testing::Test {
 protected:
  void SetUp() override { textio::set_console(in_, out_, false); }
  void TearDown() override {
    textio::reset_units();
    textio::set_console(std::cin, std::cout, false);
  }
  // Reads `n` values free form from `contents` under the rule, with TABSIZE `tabsize`. Returns
  // the values read, or the console text of the stop ("" when the read did not stop).
  std::string read(const std::string& contents, std::size_t n, const char* tabsize,
                   std::vector<double>& values, CellRule rule = CellRule::Values) {
    ScopedEnv env("TABSIZE", tabsize);
    tmp.write("t.txt", contents);
    textio::open(3, tmp.path("t.txt"), OpenStatus::Old);
    values.assign(n, -1.0);
    out_.str("");
    try {
      // A text line first (no data line) fails to read: the read goes on after it.
      std::vector<double> row(n, -1.0);
      for (int tries = 0; tries < 2; ++tries) {
        const textio::IoResult r = textio::try_read_free(3, {.cells = rule}, std::span(row));
        if (r.ok()) values = row;
        if (r.status != IoStatus::Error) break;
      }
    } catch (const textio::ProgramStop& s) {
      EXPECT_EQ(s.kind, textio::StopKind::Failed);
      textio::close(3);
      return out_.str();
    }
    textio::close(3);
    return "";
  }

  TempFolder tmp;
  std::istringstream in_;
  std::ostringstream out_;
};

// Each shape stops the run with the same line and column whether TABs are expanded or kept. A
// null value or a "/" left the values after it unread (they kept what they held), and a file
// that ended inside the values was an end of file like any other.
TEST_F(Cells, SpreadsheetShapesStopTheRunNamingLineAndColumn) {
  const struct {
    const char* name;
    std::string contents;
    std::size_t n;
    std::string message;  // after "\n *** <file>, "
  } cases[] = {
      {"empty cell between TABs", "1901\t1.5\t2.5\n1902\t1.6\t\t3.6\n", 4,
       "line 2, column 10: cell 3 is empty; every cell between TABs must hold a value ***"},
      {"empty first cell", "\t1.5\t2.5\n", 3,
       "line 1, column 1: cell 1 is empty; every cell between TABs must hold a value ***"},
      {"empty last cell, the read going on", "1902\t1.6\t\n1903\t1.7\t2.7\n", 3,
       "line 1, column 10: cell 3 is empty; every cell between TABs must hold a value ***"},
      {"empty cell between commas", "1902,1.6,,3.6\n", 4,
       "line 1, column 10: cell 3 is empty; a value must stand between every two commas ***"},
      {"empty last comma cell", "1902,1.6,\n1903,1.7,2.7\n", 3,
       "line 1, column 10: cell 3 is empty; a value must stand between every two commas ***"},
      {"repeat count in a TAB cell", "1901\t3*1.5\n", 4,
       "line 1, column 6: cell 2 holds '3*1.5', a repeat count; every cell between TABs must "
       "hold one value ***"},
      {"a '/' where a value is due", "1901 1.5 / 2.5\n", 4,
       "line 1, column 10: a '/' where value 3 of 4 is due; write every value (a '/' leaves "
       "the rest unread) ***"},
      {"a null value where a value is due", "1901\n2* 3\n", 4,
       "line 2, column 1: '2*' is a null value (a repeat count without a number) where value 2 "
       "of 4 is due; write every value ***"},
      {"the file ends inside the values", "\n1901 1.5\n\n2.5\n", 4,
       "line 2: the file ends inside the row that begins on this line: it holds 3 of its 4 "
       "values ***"},
      {"decimal comma", "Title line\t1\n1901\t1,5\t2,5\n", 3,
       "line 2, column 7: '1,5' has a decimal comma; write numbers with a decimal point ***"},
      {"two values in a TAB cell", "1901\t1.5 2.5\t3\n", 4,
       "line 1, column 10: cell 2 holds more than one value; every cell between TABs must hold "
       "one value ***"},
  };
  for (const auto& c : cases) {
    for (const char* tabsize : {static_cast<const char*>(nullptr), "0", "4"}) {
      SCOPED_TRACE(std::string(c.name) + ", TABSIZE " + (tabsize ? tabsize : "unset"));
      std::vector<double> values;
      const std::string console = read(c.contents, c.n, tabsize, values);
      EXPECT_EQ(console, "\n *** " + tmp.path("t.txt") + ", " + c.message + "\n");
    }
  }
}

// Lines that keep the rules read as before: blank-separated rows over several lines, commas
// between values (also between digits, in a line without TABs), a TAB after the last value
// of a row, TABs or commas alone (a blank line), a "/" or a null value after the values the
// read takes, text lines (left to the read, which fails on them).
TEST_F(Cells, LinesThatKeepTheRulesReadAsAPlainFreeFormRead) {
  const struct {
    const char* name;
    std::string contents;
    std::vector<double> values;
  } cases[] = {
      {"blank rows over lines", "1901 1.5\n\n 2.5   3.5\n", {1901, 1.5, 2.5, 3.5}},
      {"commas", "1,2\n3\n4 5,6\n", {1, 2, 3, 4}},
      {"TAB cells", "1901\t1.5\t2.5\t3.5\n", {1901, 1.5, 2.5, 3.5}},
      {"TAB after the last value", "1901\t1.5\t2.5\t3.5\t\n", {1901, 1.5, 2.5, 3.5}},
      {"TABs alone", "\t\t\n1901\t1.5\t2.5\t3.5\n", {1901, 1.5, 2.5, 3.5}},
      {"comma and TAB together", "1901,\t1.5,\t2.5,\t3.5\n", {1901, 1.5, 2.5, 3.5}},
      {"repeat count between blanks", "1901 3*1.5\n", {1901, 1.5, 1.5, 1.5}},
      {"commas alone: a blank line", ",,\n1901,1.5,2.5,3.5\n", {1901, 1.5, 2.5, 3.5}},
      {"a '/' after the values", "1901 1.5\n2.5 3.5 / 4.5\n", {1901, 1.5, 2.5, 3.5}},
      {"a null value after the values", "1901 1.5 2.5 3.5 2*\n", {1901, 1.5, 2.5, 3.5}},
      {"byte-order mark", "\357\273\2771901\t1.5\t2.5\t3.5\n", {1901, 1.5, 2.5, 3.5}},
      {"cr line ends", "1901\t1.5\r2.5\t3.5\r", {1901, 1.5, 2.5, 3.5}},
  };
  for (const auto& c : cases) {
    for (const char* tabsize : {static_cast<const char*>(nullptr), "0"}) {
      SCOPED_TRACE(std::string(c.name) + ", TABSIZE " + (tabsize ? tabsize : "unset"));
      std::vector<double> values;
      EXPECT_EQ(read(c.contents, c.values.size(), tabsize, values), "");
      EXPECT_EQ(values, c.values);
    }
  }
  // A text line with an empty cell is left to the read: the word fails to convert.
  std::vector<double> values;
  ScopedEnv env("TABSIZE", nullptr);
  tmp.write("t.txt", "Year\t\tWidth\n");
  textio::open(3, tmp.path("t.txt"), OpenStatus::Old);
  double v = 0;
  EXPECT_EQ(textio::try_read_free(3, {.cells = CellRule::Values}, v).status, IoStatus::Error);
}

// A line of names with TABs or commas: each cell is one name, blanks, commas or "/" and all,
// without the quotes around it, an empty cell a blank name (TABs expanded or kept). A leading
// "# " (an array library's comment mark) is no name.
TEST_F(Cells, NamesAreTheCellsBetweenTabsOrCommas) {
  const struct {
    const char* name;
    std::string line;
    std::vector<std::string> names;
  } cases[] = {
      {"TABs", "\tring width\t it's \t\n", {"", "ring width", "it's", ""}},
      {"quoted TAB cells",
       "\"year\"\t\"Oak N\"\t'Pine/S'\t\"a \"\"b\"\"\"\n",
       {"year", "Oak N", "Pine/S", "a \"b\""}},
      {"commas", ",Oak North,Oak/N,PineS\n", {"", "Oak North", "Oak/N", "PineS"}},
      {"a comma inside quotes",
       "year,\"Oak, North\",PineS,x\n",
       {"year", "Oak, North", "PineS", "x"}},
      {"a comment mark before blanks", "# year OakN PineS x\n", {"year", "OakN", "PineS", "x"}},
      {"a comment mark before TABs", "# year\tOakN\tPineS\tx\n", {"year", "OakN", "PineS", "x"}},
  };
  for (const auto& c : cases) {
    for (const char* tabsize : {static_cast<const char*>(nullptr), "0"}) {
      SCOPED_TRACE(std::string(c.name) + ", TABSIZE " + (tabsize ? tabsize : "unset"));
      ScopedEnv env("TABSIZE", tabsize);
      tmp.write("t.txt", c.line + "1901\t1\t2\t3\n");
      textio::open(3, tmp.path("t.txt"), OpenStatus::Old);
      std::vector<textio::Text> names(4, textio::Text(12, "x"));
      textio::read_free(3, {.cells = CellRule::Names, .one_line = true},
                        std::span<textio::Text>(names));
      for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(names[i], c.names[i]) << i;
      textio::close(3);
    }
  }
}

// A line of names that holds fewer names than the read, or numbers alone (a table without its
// line of names), stops the run saying what it found and what was expected: the names were
// taken from the next line, or the first row became the names.
TEST_F(Cells, LineOfTooFewNamesOrOfNumbersStopsTheRun) {
  const struct {
    const char* name;
    std::string contents;
    std::string message;  // after "\n *** <file>, "
  } cases[] = {
      {"one name short", "OakN PineS\n1901 0.93 0.885\n",
       "line 1: the line holds 2 names where 3 names are expected, one for each column ***"},
      {"a '/' in a name between blanks", "\nyear Oak/N PineS\n",
       "line 2: the line holds 2 names where 3 names are expected, one for each column; the '/' "
       "in column 9 ends the names: in a line of names separated by blanks a name holds no "
       "'/' ***"},
      {"numbers alone", "1901 0.93 0.885\n1902 0.91 0.87\n",
       "line 1: the line holds numbers only where 3 names are expected, one for each column "
       "(the table begins with a line of names) ***"},
      {"numbers alone between TABs", "1901\t0.93\t0.885\n",
       "line 1: the line holds numbers only where 3 names are expected, one for each column "
       "(the table begins with a line of names) ***"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv env("TABSIZE", nullptr);
    tmp.write("t.txt", c.contents);
    textio::open(3, tmp.path("t.txt"), OpenStatus::Old);
    std::vector<textio::Text> names(3, textio::Text(20));
    out_.str("");
    EXPECT_THROW(textio::read_free(3, {.cells = CellRule::Names, .one_line = true},
                                   std::span<textio::Text>(names)),
                 textio::ProgramStop);
    EXPECT_EQ(out_.str(), "\n *** " + tmp.path("t.txt") + ", " + c.message + "\n");
    textio::close(3);
  }
}

// A row of a table (ReadOptions::rows): a row of TABs or commas ends at its line end, and no
// line holds more values than the row still needs; a row of blank-separated values may run
// over several lines. A short TAB row took the next row's first values, and a line of more
// values gave its last ones to no row.
TEST_F(Cells, RowsEndAtTheirLineEnd) {
  const struct {
    const char* name;
    std::string contents;
    std::string message;  // after "\n *** <file>, "; empty: the rows read
  } cases[] = {
      {"rows of TABs, commas and blanks", "1\t2\t3\n4,5,6\n7 8\n\n9\n", ""},
      {"a TAB after the last value", "1\t2\t3\t\n4\t5\t6\n7\t8\t9\n", ""},
      {"a short TAB row", "1\t2\t3\n4\t5\n6\t7\t8\n",
       "line 2, column 4: the line holds 2 values where a row has 3; a row with TABs or commas "
       "ends at its line end ***"},
      {"an empty last cell", "1\t2\t3\n4\t5\t\n",
       "line 2, column 5: cell 3 is empty; every cell between TABs must hold a value ***"},
      {"a TAB row of more values", "1\t2\t3\t4\n",
       "line 1, column 7: the line holds 4 values where a row has 3 ***"},
      {"a line of more values", "1 2 3\n4 5 6 7 8\n",
       "line 2, column 7: the line holds 5 values where a row has 3 ***"},
      {"a repeat count beyond the row", "1 2 3\n4 5 2*6\n",
       "line 2, column 5: the line holds 4 values where a row has 3 ***"},
      {"a row that begins inside a line", "1 2\n3 4 5\n6\n",
       "line 2, column 3: the line holds 3 values where the row needs 1 more; begin each row "
       "on a new line ***"},
      {"a TAB row inside a row", "1\n2\t3\t4\n",
       "line 2, column 5: the line holds 3 values where the row needs 2 more; begin each row "
       "on a new line ***"},
  };
  for (const auto& c : cases) {
    for (const char* tabsize : {static_cast<const char*>(nullptr), "0"}) {
      SCOPED_TRACE(std::string(c.name) + ", TABSIZE " + (tabsize ? tabsize : "unset"));
      ScopedEnv env("TABSIZE", tabsize);
      tmp.write("t.txt", c.contents);
      textio::open(3, tmp.path("t.txt"), OpenStatus::Old);
      out_.str("");
      std::vector<double> row(3);
      std::vector<double> rows;
      try {
        while (textio::try_read_free(3, {.cells = CellRule::Values, .rows = true},
                                     std::span<double>(row))
                   .ok())
          rows.insert(rows.end(), row.begin(), row.end());
        EXPECT_EQ(c.message, "");
        EXPECT_EQ(rows, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
      } catch (const textio::ProgramStop&) {
        EXPECT_EQ(out_.str(), "\n *** " + tmp.path("t.txt") + ", " + c.message + "\n");
      }
      textio::close(3);
    }
  }
}

// One line: the values must stand on it (blank lines before it passed over); the file stays
// after a line that holds fewer, at the start of the line after one that holds enough.
TEST_F(Cells, OneLineReadTakesItsValuesFromOneLine) {
  ScopedEnv env("TABSIZE", nullptr);
  tmp.write("t.txt", "\n1 2\n3 4 5\nend\n");
  textio::open(3, tmp.path("t.txt"), OpenStatus::Old);
  double v[3] = {};
  EXPECT_EQ(
      textio::try_read_free(3, {.cells = CellRule::Values, .one_line = true}, std::span<double>(v))
          .status,
      IoStatus::Error);
  EXPECT_EQ(textio::records_before(3), 2);
  EXPECT_TRUE(
      textio::try_read_free(3, {.cells = CellRule::Values, .one_line = true}, std::span<double>(v))
          .ok());
  EXPECT_EQ(v[2], 5.0);
  textio::Text line(5);
  textio::read(3, "(a)", line);
  EXPECT_EQ(line, "end");
}

// Fixed columns: a data line (a year first, or numbers alone) holding a TAB stops the run; a
// heading with TABs and lines without TABs are left to the read.
TEST_F(Cells, FixedColumnLineWithATabStopsTheRun) {
  ScopedEnv env("TABSIZE", nullptr);
  tmp.write("t.txt", "YEAR\t1\t2\n 1901   1.500\n1902\t0.626\n");
  textio::open(3, tmp.path("t.txt"), OpenStatus::Old);
  const textio::ReadOptions fixed{.cells = CellRule::FixedColumns};
  textio::Text year(5);
  float value = 0;
  EXPECT_EQ(textio::try_read(3, "(a5,f8.3)", fixed, year, value).status, IoStatus::Ok);
  EXPECT_TRUE(textio::try_read(3, "(a5,f8.3)", fixed, year, value).ok());
  EXPECT_EQ(value, 1.5f);
  EXPECT_THROW(textio::try_read(3, "(a5,f8.3)", fixed, year, value), textio::ProgramStop);
  EXPECT_EQ(out_.str(), "\n *** " + tmp.path("t.txt") +
                            ", line 3, column 5: a TAB in a line whose values are read in fixed "
                            "columns; write the values in their columns without TABs ***\n");
}

// Formatted reads of data lines: in a line with TABs or commas each cell must lie whole in one
// field of the format, and in a line without them a numeric field must hold one number; a
// line that breaks this stops the run naming the file, the line and the column, with the
// format (and the free-form read when the reader offers one). Lines whose cells fit the fields
// read their values, and a heading with TABs is left to the read.
TEST_F(Cells, FormattedReadsTakeEachCellWholeInOneField) {
  const std::string tabs_hint = ": write the values in its columns, without TABs or commas ***";
  const struct {
    const char* name;
    std::string contents;
    std::string format;
    std::string free_form;
    std::string message;  // after "\n *** <file>, line 1, ", or "" when the line reads
    std::vector<float> values;
  } cases[] = {
      {"TAB cells under narrower fields",
       "1901\t5.47\t4.89\t1.71\n",
       "(4x,3f7.2)",
       "",
       "column 6: the cell '5.47' does not lie whole in one field of the format ***\n *** Each "
       "value must lie whole in one field of the format (4x,3f7.2)" +
           tabs_hint,
       {}},
      {"commas that their fields do not reach",
       "1951,10.2,11.5\n",
       "(f4.0,2f5.1)",
       "",
       "column 5: a field of the format holds no value before the cell '10.2' ***\n *** Each "
       "value must lie whole in one field of the format (f4.0,2f5.1)" +
           tabs_hint,
       {}},
      {"two cells in one field",
       "1901\t5\t6\n",
       "(f4.0,f14.0)",
       "",
       "column 8: the cells '5' and '6' fall in one field of the format ***\n *** Each value "
       "must lie whole in one field of the format (f4.0,f14.0)" +
           tabs_hint,
       {}},
      {"a TAB line of numbers that does not read",
       "1951\t-3.2\t-1.5\n",
       "(f4.0,2f5.1)",
       "",
       "column 6: the cell '-3.2' does not lie whole in one field of the format ***\n *** Each "
       "value must lie whole in one field of the format (f4.0,2f5.1)" +
           tabs_hint,
       {}},
      {"a blank inside a number",
       "1901   1.50   2.50\n",
       "(4x,2f6.2)",
       "* or RETURN at the read format",
       "column 11: the field of columns 11-16 holds '0   2.', not one number ***\n *** Each "
       "value must lie whole in one field of the format (4x,2f6.2), or read the file free form "
       "(* or RETURN at the read format) ***",
       {}},
      {"TAB cells in fields of the TAB stops",
       "1951\t1.1\t2.1\n",
       "(f4.0,4x,2f8.0)",
       "",
       "",
       {1951, 1.1f, 2.1f}},
      {"commas that their fields reach",
       "1951,10.2,11.5\n",
       "(f5.0,2f5.1)",
       "",
       "",
       {1951, 10.2f, 11.5f}},
      {"fixed columns", "1951 10.2 11.5\n", "(f4.0,2f5.1)", "", "", {1951, 10.2f, 11.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv env("TABSIZE", nullptr);
    tmp.write("t.txt", c.contents);
    textio::open(3, tmp.path("t.txt"), OpenStatus::Old);
    std::vector<float> values(3, -1.0f);
    out_.str("");
    try {
      EXPECT_TRUE(textio::try_read(3, c.format,
                                   {.cells = CellRule::Values, .free_form = c.free_form},
                                   std::span<float>(values))
                      .ok());
      EXPECT_EQ(c.message, "");
      EXPECT_EQ(values, c.values);
    } catch (const textio::ProgramStop& s) {
      EXPECT_EQ(s.kind, textio::StopKind::Failed);
      EXPECT_EQ(out_.str(), "\n *** " + tmp.path("t.txt") + ", line 1, " + c.message + "\n");
    }
    textio::close(3);
  }
  // A heading with TABs does not read and is left to its reader.
  tmp.write("t.txt", "Year\tJan\tFeb\n");
  textio::open(3, tmp.path("t.txt"), OpenStatus::Old);
  float v[3] = {};
  EXPECT_EQ(
      textio::try_read(3, "(f4.0,2f5.1)", {.cells = CellRule::Values}, std::span<float>(v)).status,
      IoStatus::Error);
}

// A cell that a message quotes shows its control characters as escapes, as every quoted text
// of a message does: a text field's cell (an ESC in it) that does not lie whole in its field
// was written to the console raw.
TEST_F(Cells, AQuotedCellShowsItsControlCharactersAsEscapes) {
  ScopedEnv env("TABSIZE", nullptr);
  tmp.write("t.txt", "1901\tab\x1B\t2\n");
  textio::open(3, tmp.path("t.txt"), OpenStatus::Old);
  float year = 0;
  float value = 0;
  textio::Text code(2);
  textio::Text rest(6);
  EXPECT_THROW(textio::try_read(3, "(f4.0,4x,a2,a6,f3.0)", {.cells = CellRule::Values}, year, code,
                                rest, value),
               textio::ProgramStop);
  EXPECT_EQ(out_.str(), "\n *** " + tmp.path("t.txt") +
                            ", line 1, column 6: the cell 'ab\\x1B' does not lie whole in one "
                            "field of the format ***\n *** Each value must lie whole in one field "
                            "of the format (f4.0,4x,a2,a6,f3.0): write the values in its columns, "
                            "without TABs or commas ***\n");
}

}  // namespace
