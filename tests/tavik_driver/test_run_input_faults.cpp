// Whole-program runs of tavik on answers and data files that once ended the run badly: years
// out of order, typed or replayed from an edited log, a coordinate menu answer that is not a
// digit, a value that is not a finite number, a file that never ends a line; replays that must
// read what the run replayed read (a logged data file that no longer opens, lines skipped in
// the data preview); a monthly climate file whose lines end in CR CR LF; years that tavik's
// files cannot hold.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "listing_text.h"
#include "run_series_data.h"

namespace {

using harness::CopyProgram;
using harness::RunResult;
using harness::Sandbox;
using namespace listing_text;
using namespace run_series_data;

// Predictors: 3 series 1901-1960; predictands: 2 series 1921-1970.
const std::string kStart = "\nn\ny\nn\nInput faults\n";
const std::string kPredictandsToTheEnd =
    "dep.txt\n4\n\n2\nY\n1921\n1970\n(10f6.2)\n\nn\nn\n1931\n1960\n1\n"
    "0.05\n2\n4\n1\n0\nS\n\n\nS\n";
const std::string kDone = "Finished with non-prewhitened tavikOSX reconstructions";

class TavikInputFaults : public ::testing::Test {
 protected:
  static void put_data(const Sandbox& box) {
    box.write_file("pred.txt", data_file("Predictor", 3, 1901, 60, predictor));
    box.write_file("dep.txt", data_file("Predictand", 2, 1921, 50, predictand));
  }
  void SetUp() override { put_data(box_); }
  // Replays `log` in a fresh folder holding the same data files (but the one named `missing`).
  static RunResult replay(const std::string& log, const std::string& missing = "") {
    Sandbox other(harness::bin_path("tavik"), CopyProgram::No);
    put_data(other);
    if (!missing.empty()) std::filesystem::remove(other.dir() / missing);
    other.write_file("old.txt", log);
    RunResult r = other.run("\ny\nold.txt\n");
    EXPECT_FALSE(r.timed_out);
    listing_ = other.exists("tavikOSX_out.txt") ? other.read_file("tavikOSX_out.txt") : "";
    return r;
  }
  static std::string listing_;
  Sandbox box_{harness::bin_path("tavik"), CopyProgram::No};
};
std::string TavikInputFaults::listing_;

// The predictors' last year typed before their first year (and then blank, which reads as 0)
// is asked again; the log keeps only the year accepted. The same log edited to hold the
// reversed year ends its replay with a message (exit 3), where it once ended on an internal
// error of cross.
TEST_F(TavikInputFaults, LastYearBeforeFirstYear) {
  const RunResult r =
      box_.run(kStart + "pred.txt\n4\n\n3\nY\n1901\n1800\n\n1960\n(10f6.2)\n\nn\nn\n" +
               kPredictandsToTheEnd);
  ASSERT_EQ(r.exit_code, 0) << r.transcript;
  EXPECT_EQ(lines_of(r.transcript).back(), kDone);
  EXPECT_EQ(count(r.transcript, "*** Last year must not be before the first year ***"), 2u);
  const std::string log = box_.read_file("tavikOSX_log.txt");
  const std::string good = at(" Last year:", 35, "1960") + "\n";
  ASSERT_EQ(count(log, good), 1u);
  std::string edited = log;
  edited.replace(edited.find(good), good.size(), at(" Last year:", 35, "1800") + "\n");

  const RunResult again = replay(edited);
  EXPECT_EQ(again.exit_code, 3) << again.transcript;
  const std::string message =
      "*** Last year 1800 in the answer log is before the first year 1901 ***";
  EXPECT_NE(again.transcript.find("\n    " + message + "\n"), std::string::npos)
      << again.transcript;
  EXPECT_EQ(again.transcript.find("internal error"), std::string::npos);
  EXPECT_NE(listing_.find("\n" + t10(message) + "\n"), std::string::npos);
  // The unedited log still replays to the end.
  EXPECT_EQ(replay(log).exit_code, 0);
}

// A letter or "-" typed at the coordinate menu by mistake shows the menu again; the run goes
// on to its end and its log replays.
TEST_F(TavikInputFaults, CoordinateMenuAnswerThatIsNotADigit) {
  const RunResult r = box_.run(
      kStart + "pred.txt\n4\nx\n-\n\n3\nY\n1901\n1960\n(10f6.2)\n\nn\nn\n" + kPredictandsToTheEnd);
  ASSERT_EQ(r.exit_code, 0) << r.transcript;
  EXPECT_EQ(count(r.transcript, "Longitude/Latitude data to read?"), 4u);
  EXPECT_EQ(replay(box_.read_file("tavikOSX_log.txt")).exit_code, 0);
}

// A NaN among the predictor values (which the text layer reads as a value) ends the run before
// any statistic is computed from it, naming the file, the line and the series.
TEST_F(TavikInputFaults, NotANumberInTheData) {
  std::vector<std::string> lines = lines_of(data_file("Predictor", 3, 1901, 60, predictor));
  ASSERT_EQ(lines[7], "Predictor 2");
  lines[9].replace(12, 6, "   NaN");  // line 10: the third value of series 2's second line
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  box_.write_file("pred.txt", text);
  const RunResult r = box_.run(kStart + "pred.txt\n4\n\n3\nY\n1901\n1960\n(10f6.2)\n\nn\nn\n" +
                               kPredictandsToTheEnd);
  EXPECT_EQ(r.exit_code, 3) << r.transcript;
  const std::string message = "*** pred.txt, line 10, series 2: NaN is not a finite number ***";
  EXPECT_NE(r.transcript.find("\n " + message + "\n"), std::string::npos) << r.transcript;
  EXPECT_NE(box_.read_file("tavikOSX_out.txt").find("\n" + t10(message) + "\n"), std::string::npos);
}

// Fault mended: an old log or a data file that never ends a line (/dev/zero) grew tavik's
// memory without end, and no signal stopped it. The read stops at the record bound, a fatal I/O
// error naming the file; the listing is kept. (/dev/zero itself, a device, is now refused at its
// open: a file of 16 MB of zero bytes, holes that take no room, stands for it.)
TEST_F(TavikInputFaults, AFileThatNeverEndsALine) {
  const struct {
    std::string script;
    int unit;
  } cases[] = {{"\ny\nzeros.txt\n", 10},
               {kStart + "zeros.txt\n4\n\n3\nY\n1901\n1960\n(10f6.2)\n\nn\nn\n", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    Sandbox box(harness::bin_path("tavik"), CopyProgram::No);
    put_data(box);
    box.write_file("zeros.txt", "");
    std::filesystem::resize_file(box.dir() / "zeros.txt", 16 << 20);
    const RunResult r = box.run(c.script);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.transcript.ends_with(" *** Fatal I/O error in READ on unit " +
                                       std::to_string(c.unit) +
                                       " (file 'zeros.txt', line 1): the line is longer than "
                                       "10000000 characters\n"))
        << r.transcript;
    EXPECT_NE(box.read_file("tavikOSX_out.txt").find("zeros.txt"), std::string::npos);
  }
}

// Fault mended: a read of the coordinates file that failed in the system (EIO of a failing
// disk, "Illegal seek" on a FIFO) was taken for a line to skip and made again without end, the
// run spinning at full speed. A FIFO is refused at its open with the reason, and the name is
// asked again; a read that fails ends the run as a fatal I/O error (EIO here: the memory file
// of the reading process, whose first page is never mapped).
TEST_F(TavikInputFaults, CoordinatesFileThatCannotBeRead) {
  const struct {
    bool fifo;  // else the process's memory file
    std::string shown;
  } cases[] = {
      {true, "\n *** cannot open 'xy.txt': it is a FIFO, and the program reads regular files "
             "only ***\n\n Series coordinates file name"},
      {false, "\n *** Fatal I/O error in READ on unit 18 (file 'xy.txt', line 0): read failed on "
              "'xy.txt': Input/output error\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fifo ? "FIFO" : "EIO");
    Sandbox box(harness::bin_path("tavik"), CopyProgram::No);
    put_data(box);
    const std::filesystem::path xy = box.dir() / "xy.txt";
    if (c.fifo)
      ASSERT_EQ(::mkfifo(xy.c_str(), 0644), 0);
    else
      std::filesystem::create_symlink("/proc/self/mem", xy);
    const RunResult r = box.run(kStart + "pred.txt\n4\n1\nxy.txt\n\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.transcript.find(c.shown), std::string::npos) << r.transcript;
  }
}

// A data file named in the log that no longer opens stops the replay (exit 3), saying which
// file: the next log line is not tried as a file name, so no other file is read in its place.
// Names that failed in the run replayed (each followed by the next name tried) fail again and
// the replay goes on, as before. Typed or replayed, a name that does not open is followed by
// one line with the reason before the next name is asked for or read.
TEST_F(TavikInputFaults, LoggedDataFileThatNoLongerOpens) {
  const RunResult r =
      box_.run(kStart + "nope.txt\npred.txt\n4\n\n3\nY\n1901\n1960\n(10f6.2)\n\nn\nn\n" +
               kPredictandsToTheEnd);
  ASSERT_EQ(r.exit_code, 0) << r.transcript;
  const std::string reason =
      "\n\n *** cannot open file 'nope.txt': No such file or directory ***\n\n";
  EXPECT_NE(r.transcript.find(reason), std::string::npos) << r.transcript;
  const std::string log = box_.read_file("tavikOSX_log.txt");
  ASSERT_EQ(count(log, " File name:"), 3u);
  const RunResult replayed = replay(log);
  EXPECT_EQ(replayed.exit_code, 0);
  EXPECT_NE(replayed.transcript.find(reason), std::string::npos) << replayed.transcript;

  for (const char* which : {"predictor", "predictand"}) {
    const std::string file = which == std::string("predictor") ? "pred.txt" : "dep.txt";
    const RunResult again = replay(log, file);
    EXPECT_EQ(again.exit_code, 3) << again.transcript;
    const std::string message = "*** The " + std::string(which) +
                                " data file of the answer log does not open: " + file + " ***";
    EXPECT_NE(again.transcript.find("\n " + message + "\n"), std::string::npos) << again.transcript;
    EXPECT_NE(listing_.find("\n" + t10(message) + "\n"), std::string::npos);
    // Only the names of the log were tried as names.
    EXPECT_EQ(count(again.transcript, "data:  "), which == std::string("predictor") ? 2u : 3u);
    EXPECT_EQ(again.transcript.find("Sequential data option"), std::string::npos);
  }
}

// Casewise predictors whose first line was skipped in the data preview ("H"): the replay of
// the run's log skips it too and writes the same result files.
TEST_F(TavikInputFaults, CasewiseLinesSkippedInThePreviewAreSkippedInTheReplay) {
  std::string cases = "A line to skip\nCasewise predictors\n";
  for (int y = 1901; y <= 1960; ++y) {
    for (int s = 1; s <= 3; ++s) cases += f62(predictor(s, y));
    cases += "\n";
  }
  box_.write_file("cases.txt", cases);
  const RunResult r = box_.run(kStart + "cases.txt\n5\n\n1\n3\n60\n1901\nH\n1\n(3f6.2)\n\nn\nn\n" +
                               kPredictandsToTheEnd);
  ASSERT_EQ(r.exit_code, 0) << r.transcript;
  EXPECT_EQ(lines_of(r.transcript).back(), kDone);

  Sandbox other(harness::bin_path("tavik"), CopyProgram::No);
  put_data(other);
  other.write_file("cases.txt", cases);
  other.write_file("old.txt", box_.read_file("tavikOSX_log.txt"));
  const RunResult again = other.run("\ny\nold.txt\n");
  ASSERT_EQ(again.exit_code, 0) << again.transcript;
  for (const char* f : {"tavikOSX_npw_recons_col.txt", "tavikOSX_calver_npw_all.txt"})
    EXPECT_EQ(other.read_file(f), box_.read_file(f)) << f;
}

// Data that the readers once read wrong with exit 0 end the run early (exit 3) with the file,
// its line and what it holds on the console and in the listing: a blank line inside a series
// (read as a line of zeros that moved every later value), a monthly climate file with a year
// left out (every later line under the year before it) or with a word for a missing month
// (the silent end of its years, or in its first line the silent start a year late; the month
// is named, December's word lying past the start of the line that a message once quoted) or
// with an empty line (or one of TABs) or a heading written again among its years (the silent
// end of the dataset there, the years after it unread) or with semicolons between its values
// (once a stop that named neither the file nor the line), a coordinates file with a point
// fewer than series (the last series at 0, 0), a TAB table given as ring widths (once a stop
// that named neither the file nor the line).
TEST_F(TavikInputFaults, DataThatWouldBeReadWrong) {
  std::vector<std::string> lines = lines_of(data_file("Predictor", 3, 1901, 60, predictor));
  ASSERT_EQ(lines[7], "Predictor 2");
  lines.insert(lines.begin() + 9, "");  // line 10: a blank line after series 2's first line
  std::string blank_line;
  for (const auto& l : lines) blank_line += l + "\n";
  std::string climate = "Station\n";
  std::string climate_na = "Station\n";
  std::string climate_na_first = "Station\n";
  std::string climate_gap = "Station\n";
  std::string climate_heading = "Station\n";
  std::string climate_semicolons = "Station\n";
  for (int y = 1901; y <= 1960; ++y) {
    std::string line = std::to_string(y);
    for (int m = 1; m <= 12; ++m) line += f62(predictor(m, y)).substr(1);
    if (y != 1930) climate += line + "\n";
    climate_gap += line + (y == 1930 ? "\n\n\t\t\n" : "\n");
    climate_heading += line + (y == 1930 ? "\nYear  Jan  Feb  Mar  Apr\n\n" : "\n");
    climate_semicolons += std::to_string(y) + ";" + f62(predictor(1, y)).substr(2) + ";" +
                          f62(predictor(2, y)).substr(2) + "\n";
    if (y == 1901) climate_na_first += line.substr(0, 14) + "    M" + line.substr(19) + "\n";
    if (y != 1901) climate_na_first += line + "\n";
    // December's NA lies past the start of the line that a message can quote.
    if (y == 1945) line = line.substr(0, 59) + "   NA";
    climate_na += line + "\n";
  }
  const std::string series = "\n3\nY\n1901\n1960\n(10f6.2)\n\nn\nn\n";
  std::string tab_columns = "# Exported table\n# units: mm\nyear\tOakN\tPineS\n";
  for (int y = 1901; y <= 1960; ++y)
    tab_columns +=
        std::to_string(y) + "\t" + f62(predictor(1, y)) + "\t" + f62(predictor(2, y)) + "\n";
  const struct {
    std::string pred;
    std::string coords;  // the coordinates file's text, or none
    std::string answers;
    std::string message;
  } cases[] = {
      {blank_line, "", "4\n" + series,
       "*** pred.txt, line 10, series 2, year 1911: the field is blank where a value stands (a "
       "blank is not a zero) ***"},
      {climate, "", "3\n\n1\n1\n000000100000\n\nn\nn\n",
       "*** pred.txt, line 31, climate dataset 1: year 1931 found where 1930 was expected "
       "(after 1929) ***"},
      {data_file("Predictor", 3, 1901, 60, predictor), "-110.5 35.25\n-111.0 36.5\n",
       "4\n1\nxy.txt\n" + series,
       "*** xy.txt: the coordinates file holds 2 points for 3 series: it must hold one point "
       "for each ***"},
      {climate_na, "", "3\n\n1\n1\n000000100000\n\nn\nn\n",
       "*** pred.txt, line 46, climate dataset 1, month 12: the line of year 1945 does not "
       "read under (i4,12f5.1): 'NA' is no number ***"},
      {climate_gap, "", "3\n\n1\n1\n000000100000\n\nn\nn\n",
       "*** pred.txt, line 32, climate dataset 1: a blank line ends the data before line 34, "
       "which holds the year that follows (1931) ***"},
      {climate_heading, "", "3\n\n1\n1\n000000100000\n\nn\nn\n",
       "*** pred.txt, line 32, climate dataset 1: a line that does not read as data ends the "
       "data before line 34, which holds the year that follows (1931) ***"},
      {climate_semicolons, "", "3\n\n1\n1\n000000100000\n\nn\nn\n",
       "*** pred.txt, line 6, climate dataset 1: over 5 lines in front of its data do not read "
       "under (i4,12f5.1) ***"},
      {climate_na_first, "", "3\n\n1\n1\n000000100000\n\nn\nn\n",
       "*** pred.txt, line 2, climate dataset 1, month 3: the line of year 1901 does not read "
       "under (i4,12f5.1): 'M' is no number ***"},
      {tab_columns, "", "1\n0\n",
       "*** pred.txt, line 26: over 25 lines in front of a series do not read as data lines of "
       "the decade format ***"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Sandbox box(harness::bin_path("tavik"), CopyProgram::No);
    put_data(box);
    box.write_file("pred.txt", c.pred);
    if (!c.coords.empty()) box.write_file("xy.txt", c.coords);
    const RunResult r = box.run(kStart + "pred.txt\n" + c.answers + kPredictandsToTheEnd);
    EXPECT_EQ(r.exit_code, 3) << r.transcript;
    EXPECT_NE(r.transcript.find(c.message + "\n"), std::string::npos) << r.transcript;
    EXPECT_NE(box.read_file("tavikOSX_out.txt").find(t10(c.message) + "\n"), std::string::npos);
  }
}

// Fault mended: tavik writes years in four columns, so years from 10000 ran with exit 0 and
// were written as "****": casewise cases counted on past 9999, and a climate predictand read
// with a typed format (its common last year "****" in the log, whose replay then failed with a
// fatal I/O error). The run stops at the line that holds the first such year.
TEST_F(TavikInputFaults, YearsTavikCannotWriteStopTheRun) {
  const auto cases_file = [](int n) {
    std::string out = "Casewise predictors\n";
    for (int y = 9951; y < 9951 + n; ++y) {
      for (int s = 1; s <= 3; ++s) out += f62(predictor(s, y));
      out += "\n";
    }
    return out;
  };
  std::string climate = "Station\n";
  for (int y = 9961; y <= 10010; ++y) {
    climate += (y < 10000 ? " " : "") + std::to_string(y);
    for (int m = 1; m <= 12; ++m)
      climate += f62(m == 6 || m == 7 ? predictand(1, y) : 1.0).substr(1);
    climate += "\n";
  }
  const std::string climate_to_the_end =
      "dep.txt\n3\n0\n1\n5\n(i5,12f5.2)\n0000011\n\nn\nn\n9971\n9999\n1\n0.05\n2\n4\n1\n0\nS\n"
      "\n\nS\n";
  const struct {
    int cases;
    std::string message;
  } runs[] = {
      {60, "*** pred.txt, line 51, case 50: year 10000 lies beyond the years -999 to 9999 ***"},
      {49,
       "*** dep.txt, line 41, climate dataset 1: year 10000 lies beyond the years -999 to "
       "9999 ***"},
  };
  for (const auto& c : runs) {
    SCOPED_TRACE(c.message);
    Sandbox box(harness::bin_path("tavik"), CopyProgram::No);
    box.write_file("pred.txt", cases_file(c.cases));
    box.write_file("dep.txt", climate);
    const RunResult r = box.run(kStart + "pred.txt\n5\n\n1\n3\n" + std::to_string(c.cases) +
                                "\n9951\n(3f6.2)\n\nn\nn\n" + climate_to_the_end);
    EXPECT_EQ(r.exit_code, 3) << r.transcript;
    EXPECT_NE(r.transcript.find(c.message + "\n *** tavik writes a year in four columns"),
              std::string::npos)
        << r.transcript;
    EXPECT_NE(box.read_file("tavikOSX_out.txt").find(t10(c.message) + "\n"), std::string::npos);
    EXPECT_EQ(box.read_file("tavikOSX_log.txt").find("****"), std::string::npos);
  }
}

// A CR LF file converted once more ends its lines in CR CR LF. Each such line end once made a
// record and an empty record, and the blank line after the first year ended the climate
// dataset: 60 years were read as 1. The run gives the files of the same data with LF line ends.
TEST_F(TavikInputFaults, ClimateFileWithCrCrLfLineEnds) {
  std::string climate = "Station\n";
  for (int y = 1901; y <= 1960; ++y) {
    climate += std::to_string(y);
    for (int m = 1; m <= 12; ++m) climate += f62(predictor(m, y)).substr(1);
    climate += "\n";
  }
  std::string cr_cr_lf;
  for (char c : climate) cr_cr_lf += c == '\n' ? std::string("\r\r\n") : std::string(1, c);
  const std::string answers = kStart + "pred.txt\n3\n\n1\n1\n000000100000\n\nn\nn\n" + kPredictandsToTheEnd;
  std::map<std::string, std::string> files[2];
  for (int i = 0; i < 2; ++i) {
    Sandbox box(harness::bin_path("tavik"), CopyProgram::No);
    put_data(box);
    box.write_file("pred.txt", i == 0 ? climate : cr_cr_lf);
    const RunResult r = box.run(answers);
    EXPECT_EQ(r.exit_code, 0) << r.transcript;
    EXPECT_NE(r.transcript.find("Maximum coverage: 1901 1960   60 years"), std::string::npos)
        << r.transcript;
    files[i] = box.files();
    files[i].erase("pred.txt");
  }
  EXPECT_EQ(files[1], files[0]);
}

}  // namespace
