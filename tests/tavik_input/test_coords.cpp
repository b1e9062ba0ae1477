// The coordinate readers: menus, the coordinates file read free form or under a typed format,
// answer lines, listing lines and replay.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "tavik/input/coords.h"

namespace tavik::test {
namespace {

using Reader = void (*)(Matrix<float>&, textio::Text&, char, int, char&, CoordinatePoints*);

class Coords : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    write_file("data.txt", "");
  }
  Outcome call(Reader reader, const std::string& input, bool replay, int max_vars = 3301,
               const std::string& old_log = "log.txt") {
    textio::Text name(40);
    option_ = '?';
    return run(
        input, replay,
        [&] { reader(coords_, name, replay ? 'y' : 'n', max_vars, option_, &points_); }, old_log);
  }
  std::vector<std::string> log() { return lines_of(read_file("log.txt")); }
  static std::string rtrim(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }

  Matrix<float> coords_;
  char option_ = '?';
  CoordinatePoints points_;
};

// A heading line is skipped, text after the two numbers is ignored, and a line holding one
// number takes its latitude from the next line: 4 data lines give 3 points.
TEST_F(Coords, FreeFormFileWithHeadingAndSplitLine) {
  write_file("pts.txt",
             "Longitude  Latitude  Site\n-110.5 35.25 first site\n-111.0\n36.5\n-112.25,37.0\n");
  Outcome o = call(seriescoords, "1\npts.txt\n\n", false);
  ASSERT_FALSE(o.stopped || o.fatal) << o.console << o.fatal_message;
  EXPECT_EQ(option_, '1');
  ASSERT_GE(coords_.rows(), 3301);
  const float expected[3][2] = {{-110.5f, 35.25f}, {-111.0f, 36.5f}, {-112.25f, 37.0f}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(coords_(k, 0), expected[k][0]) << k;
    EXPECT_EQ(coords_(k, 1), expected[k][1]) << k;
  }
  EXPECT_EQ(coords_(3, 0), 0.0f);
  EXPECT_NE(o.console.find("Series coordinates file successfully opened: pts.txt"),
            std::string::npos);
  EXPECT_NE(o.console.find(" Series coordinates read in:     3"), std::string::npos);
  const std::vector<std::string> expected_log{
      at(" Series coords file:", 35, "pts.txt"),
      at(" Series coords read format:", 35, "* Free Format Read")};
  std::vector<std::string> l = log();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(rtrim(l[0]), expected_log[0]);
  EXPECT_EQ(l[1], expected_log[1]);
  const std::vector<std::string> listing = lines_of(read_file("listing.txt"));
  ASSERT_EQ(listing.size(), 3u);
  EXPECT_EQ(rtrim(listing[0]), at("         Series coordinates read from file: ", 55, "pts.txt"));
  EXPECT_EQ(listing[1], at("         Series coordinates format: ", 55, "* Free Format Read"));
  EXPECT_EQ(listing[2], "");

  // The replay reads the same points and returns the file digit.
  coords_ = Matrix<float>();
  o = call(seriescoords, "", true);
  ASSERT_FALSE(o.stopped || o.fatal) << o.console << o.fatal_message;
  EXPECT_FALSE(log_left_over_);
  EXPECT_EQ(option_, '1');
  EXPECT_EQ(coords_(2, 0), -112.25f);
  EXPECT_EQ(coords_(1, 1), 36.5f);
  EXPECT_NE(o.console.find(" Series coordinates format: * Free Format Read"), std::string::npos);
  EXPECT_NE(o.console.find(" Series coordinates read in:     3"), std::string::npos);
}

// Under a typed format a line that does not read is skipped; the format is logged whole. A
// file that does not open is asked for again, after one line with the reason.
TEST_F(Coords, TypedFormatHeadingAndNameAskedAgain) {
  write_file("pts.txt", "  -70.25   12.50\nheading\n  -71.00   13.00\n");
  coords_ = Matrix<float>(3301, 2, 9.0f);
  const Outcome o = call(casecoords, "1\nmissing.txt\npts.txt\n(2f8.2)\n", false);
  ASSERT_FALSE(o.stopped || o.fatal) << o.console << o.fatal_message;
  EXPECT_EQ(coords_(0, 0), -70.25f);
  EXPECT_EQ(coords_(1, 1), 13.0f);
  EXPECT_EQ(coords_(2, 0), 9.0f);  // rows beyond the points keep what they held
  EXPECT_NE(o.console.find(" Casewise coordinates read in:       2"), std::string::npos);
  EXPECT_NE(
      o.console.find("\n *** cannot open file 'missing.txt': No such file or directory ***\n"),
      std::string::npos)
      << o.console;
  const std::vector<std::string> l = log();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(rtrim(l[0]), at(" Casewise coords file:", 35, "pts.txt"));
  EXPECT_EQ(rtrim(l[1]), at(" Casewise coords read format:", 35, "(2f8.2)"));
  EXPECT_NE(read_file("listing.txt").find("         Casewise coordinates format: (2f8.2)"),
            std::string::npos);
}

// A typed "*" is logged alone and reads free form.
TEST_F(Coords, TypedStarIsLoggedAloneAndReadsFreeForm) {
  write_file("pts.txt", "1.5 2.5\n");
  const Outcome o = call(seriescoords, "1\npts.txt\n*\n", false);
  ASSERT_FALSE(o.stopped || o.fatal);
  EXPECT_EQ(coords_(0, 1), 2.5f);
  EXPECT_EQ(rtrim(log()[1]), at(" Series coords read format:", 35, "*"));
}

// Blank selects "0" (logged in column 38); a digit beyond the menu, a letter or "-" shows it
// again; "/" stops without a text.
TEST_F(Coords, MenuAnswers) {
  Outcome o = call(seriescoords, "\n", false);
  EXPECT_EQ(option_, '0');
  const std::vector<std::string> l = log();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0], at(" No series coordinates data:", 38, "0"));
  EXPECT_EQ(l[1], at(" Series coordinates format:", 35, "None"));

  const struct {
    Reader reader;
    const char* input;
    char option;
    std::size_t menus;
  } again[] = {{seriescoords, "2\n0\n", '0', 2},
               {casecoords, "x\n-\n1\npts.txt\n\n", '1', 3},
               {trcoords, "-1\nB\n2\n", '2', 3},
               {climcoords, "a\n5\n3\n", '3', 3}};
  write_file("pts.txt", "1 2\n");
  for (const auto& c : again) {
    o = call(c.reader, c.input, false);
    ASSERT_FALSE(o.stopped || o.fatal) << c.input << o.fatal_message;
    EXPECT_EQ(option_, c.option) << c.input;
    std::size_t menus = 0;
    for (std::size_t p = o.console.find("Longitude/Latitude data to read?");
         p != std::string::npos; p = o.console.find("Longitude/Latitude data to read?", p + 1))
      ++menus;
    EXPECT_EQ(menus, c.menus) << c.input;
    EXPECT_EQ(log().size(), 2u) << c.input;
  }

  o = call(seriescoords, "/\n", false);
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stop_text, " ");
}

// The tree-ring and climate members: their header layouts are noted, not read, and replayed.
TEST_F(Coords, HeaderLayoutsAreNotedAndReplayed) {
  const struct {
    Reader reader;
    const char* input;
    char option;
    const char* first_line;
  } cases[] = {
      {trcoords, "4\n1\n", '1', " Pell tree-ring headers:"},
      {trcoords, "2\n", '2', " ITRDB tree-ring headers:"},
      {climcoords, "3\n", '3', " Dai PDSI headers from RMV prog:"},
      {climcoords, "1\n", '1', " van der Schrier scPDSI headers:"},
  };
  for (const auto& c : cases) {
    coords_ = Matrix<float>();
    Outcome o = call(c.reader, c.input, false);
    EXPECT_EQ(option_, c.option) << c.input;
    const std::vector<std::string> l = log();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], at(c.first_line, 38, std::string(1, c.option)));
    o = call(c.reader, "", true);
    EXPECT_FALSE(o.stopped || o.fatal) << o.fatal_message;
    EXPECT_FALSE(log_left_over_);
    EXPECT_EQ(option_, c.option) << c.input;
  }
  // "4" at the climate menu is the coordinates file.
  write_file("pts.txt", "1 2\n");
  const Outcome o = call(climcoords, "4\npts.txt\n\n", false);
  EXPECT_EQ(option_, '4');
  EXPECT_EQ(coords_(0, 1), 2.0f);
  EXPECT_NE(o.console.find("Climate coordinates file name"), std::string::npos);
}

// More points than the array has rows for must not be written past it: the run ends with a
// message instead.
TEST_F(Coords, MorePointsThanCapacityAreRefused) {
  write_file("pts.txt", "1 1\n2 2\n3 3\n");
  const Outcome o = call(seriescoords, "1\npts.txt\n\n", false, 2);
  EXPECT_TRUE(o.stopped);
  const std::string message = "*** Too many coordinates in file (>    2 points) ***";
  EXPECT_NE(o.console.find(message), std::string::npos) << o.console;
  EXPECT_NE(read_file("listing.txt").find(message), std::string::npos);
}

// A typed format that cannot take a value (no parentheses, an unknown descriptor, no data
// descriptor) reads no line at all: the reading must end with no point read instead of trying
// the same line for ever.
TEST_F(Coords, TypedFormatThatTakesNoValueDoesNotLoopForever) {
  write_file("pts.txt", "  -70.25   12.50\n  -71.00   13.00\n");
  for (const char* format : {"2f8.2", "(2q8.2)", "(1x)", "('x')"}) {
    coords_ = Matrix<float>(3301, 2, 9.0f);
    Outcome o = call(seriescoords, "1\npts.txt\n" + std::string(format) + "\n", false);
    ASSERT_FALSE(o.stopped || o.fatal) << format << o.fatal_message;
    EXPECT_NE(o.console.find(" Series coordinates read in:       0"), std::string::npos) << format;
    EXPECT_EQ(coords_(0, 0), 9.0f) << format;
    EXPECT_EQ(rtrim(log()[1]), at(" Series coords read format:", 35, format));
    o = call(seriescoords, "", true);
    ASSERT_FALSE(o.stopped || o.fatal) << format << o.fatal_message;
    EXPECT_NE(o.console.find(" Series coordinates read in:     0"), std::string::npos) << format;
  }
}

// Points that cannot be right end the run with the file, its line and the point: a blank
// line or field under a typed format (once read as the point 0, 0, giving every later variable
// the point before its own), a latitude beyond the poles (longitude and latitude swapped, or an
// ID column first), a fill value.
TEST_F(Coords, PointsThatCannotBeRightAreRefused) {
  const struct {
    const char* file;
    const char* format;
    const char* message;
  } cases[] = {
      {"  -70.25   12.50\n\n  -71.00   13.00\n", "(2f8.2)",
       "pts.txt, line 2, point 2 (longitude): the field is blank where a value stands"},
      {"  -70.25   12.50\n  -71.00\n", "(2f8.2)",
       "pts.txt, line 2, point 2 (latitude): the field is blank where a value stands"},
      {"  -70.25   12.50\n   13.00 -110.25\n", "",
       "pts.txt, line 2, point 2: latitude -110.25 is not within -90..90"},
      {"1 -110.25 35.50\n", "", "pts.txt, line 1, point 1: latitude -110.25 is not within"},
      {"  -70.25   95.00\n", "(2f8.2)", "pts.txt, line 1, point 1: latitude 95.00 is not"},
      {"-70.25 12.5\n1e30 12.5\n", "",
       "pts.txt, line 2, point 2 (longitude): 1.0000E+30 is too large a value (largest "
       "magnitude 1.0E+15)"},
  };
  for (const auto& c : cases) {
    write_file("pts.txt", c.file);
    const Outcome o = call(seriescoords, "1\npts.txt\n" + std::string(c.format) + "\n", false);
    EXPECT_TRUE(o.stopped && o.stop_kind == textio::StopKind::Failed) << c.file << o.console;
    EXPECT_NE(o.console.find(" *** " + std::string(c.message)), std::string::npos)
        << c.file << o.console;
    EXPECT_NE(read_file("listing.txt").find("         *** " + std::string(c.message)),
              std::string::npos);
  }
}

// Fault mended: a free-form coordinates file written by a spreadsheet read its cells as other
// values (-70.25<TAB>12,5 gave the point -70.25, 12 and dropped the 5). An empty cell or a
// decimal comma between TABs stops the run with the file, line and column, with TABs expanded
// or kept.
TEST_F(Coords, SpreadsheetCellsAreRefused) {
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"-70.25\t12,5\n", "pts.txt, line 1, column 10: '12,5' has a decimal comma"},
      {"-70.25\t12.5\n-71.0\t\t13.0\n", "pts.txt, line 2, column 7: cell 2 is empty"},
  };
  for (const auto& c : cases) {
    for (const char* tabsize : {"8", "0"}) {
      ::setenv("TABSIZE", tabsize, 1);
      write_file("pts.txt", c.file);
      const Outcome o = call(seriescoords, "1\npts.txt\n\n", false);
      ::unsetenv("TABSIZE");
      EXPECT_TRUE(o.stopped && o.stop_kind == textio::StopKind::Failed) << c.file << o.console;
      EXPECT_NE(o.console.find(" *** " + std::string(c.message)), std::string::npos)
          << c.file << ", TABSIZE " << tabsize << o.console;
    }
  }
}

// Fault mended: a coordinates line with TABs read under a typed format took parts of its cells
// (-110.25<TAB>35.5 under (2f6.2) gave the point -110.2, 5.0). It stops the run naming the
// file, the line and the column, and says that the file can be read free form.
TEST_F(Coords, TypedFormatTakesEachCellWholeInOneField) {
  write_file("pts.txt", "-110.25\t35.5\n");
  const Outcome o = call(seriescoords, "1\npts.txt\n(2f6.2)\n", false);
  EXPECT_TRUE(o.stopped && o.stop_kind == textio::StopKind::Failed) << o.console;
  EXPECT_NE(o.console.find("\n *** pts.txt, line 1, column 1: the cell '-110.25' does not lie "
                           "whole in one field of the format ***\n *** Each value must lie whole "
                           "in one field of the format (2f6.2): write the values in its columns, "
                           "without TABs or commas, or read the file free form (* or RETURN at "
                           "\"Data read format\") ***\n"),
            std::string::npos)
      << o.console;
}

// A coordinates file must hold one point per variable of the data file; without a file there
// is nothing to compare.
TEST_F(Coords, PointCountMustMatchTheVariables) {
  const CoordinatePoints none;
  const CoordinatePoints three{"pts.txt", 3, {}};
  const struct {
    const CoordinatePoints& read;
    int variables;
    bool stops;
  } cases[] = {{none, 5, false}, {three, 3, false}, {three, 4, true}, {three, 2, true}};
  for (const auto& c : cases) {
    const Outcome o = run("", false, [&] { check_point_count(c.read, c.variables, "series", 6); });
    EXPECT_EQ(o.stopped, c.stops) << c.variables;
    if (!c.stops) continue;
    const std::string message = "*** pts.txt: the coordinates file holds 3 points for " +
                                std::to_string(c.variables) +
                                " series: it must hold one point for each ***";
    EXPECT_NE(o.console.find("\n " + message + "\n"), std::string::npos) << o.console;
    EXPECT_NE(read_file("listing.txt").find("\n         " + message), std::string::npos);
  }
}

// Fault mended: a coordinates file in which no line reads (a name column first) said only that
// it "holds 0 points". The message quotes the first line skipped, says why it did not read,
// and what a line must hold.
TEST_F(Coords, FileOfNoPointQuotesTheFirstLineSkipped) {
  const std::string count =
      "*** pts.txt: the coordinates file holds 0 points for 2 series: it must hold one point "
      "for each ***\n";
  const std::string hint = " *** each line must begin with a longitude, then a latitude ***\n";
  const struct {
    const char* file;
    const char* format;
    std::string skipped;  // the line after the count's, empty: none
  } cases[] = {
      {"Site  Lon  Lat\nSite1 -110.25 35.50\nSite2 -111.00 36.25\n", "",
       "pts.txt, line 1: skipped 'Site  Lon  Lat': cannot read 'Site' as a real number (item 1)"},
      {"Site1  -110.25   35.50\nSite2  -111.00   36.25\n", "(2f8.2)",
       "pts.txt, line 1: skipped 'Site1  -110.25   35.50': "},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    write_file("pts.txt", c.file);
    const Outcome read = call(seriescoords, "1\npts.txt\n" + std::string(c.format) + "\n", false);
    ASSERT_FALSE(read.stopped || read.fatal) << read.console;
    const Outcome o = run("", false, [&] { check_point_count(points_, 2, "series", 6); });
    EXPECT_TRUE(o.stopped && o.stop_kind == textio::StopKind::Failed);
    const std::string expected =
        "\n " + count + (c.skipped.empty() ? "" : " *** " + c.skipped);
    EXPECT_NE(o.console.find(expected), std::string::npos) << o.console;
    EXPECT_NE(o.console.find(hint), std::string::npos) << o.console;
  }
}

TEST_F(Coords, ReplayedFileThatNoLongerExistsStops) {
  write_file("pts.txt", "1 1\n");
  Outcome o = call(seriescoords, "1\npts.txt\n\n", false);
  ASSERT_FALSE(o.stopped || o.fatal);
  std::filesystem::remove("pts.txt");
  o = call(seriescoords, "", true);
  EXPECT_TRUE(o.stopped);
  EXPECT_NE(o.console.find("*** Error opening series lat-lon file: pts.txt"), std::string::npos);
}

}  // namespace
}  // namespace tavik::test
