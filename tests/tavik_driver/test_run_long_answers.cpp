// Whole-program runs of tavik with answers longer than their buffer: typed, they are refused
// with a message and the question is asked again, so the run ends as with the answer that
// fits; replayed from an edited log, they stop the run (exit 3) naming the log line. They were
// once cut to the buffer without a word ("100000" series read as 1000).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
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

// A whole run, one answer a line: predictors 3 series 1901-1960, predictands 2 series
// 1921-1970, calibration 1931-1960.
// clang-format off
const std::vector<std::string> kAnswers = {
    "", "n", "n", "n", "Long answers",                              // start of the run
    "pred.txt", "4", "", "3", "Y", "1901", "1960", "(10f6.2)", "",  // predictors
    "n", "n",                                                       // no prewhitening, no lags
    "dep.txt", "4", "", "2", "Y", "1921", "1970", "(10f6.2)", "",   // predictands
    "n", "n",                                                       // no prewhitening, no lags
    "1931", "1960", "1",                                            // calibration, method
    "0.05", "2", "4", "1", "0", "S", "", "", "S"};                  // screen, verification
// clang-format on

// 40 characters: the name that a 41-character answer was once cut to.
const std::string kCutName = std::string(36, 'p') + ".txt";

// The answers with `typed` given first at the first question answered `good`.
std::string script_with(const std::string& good, const std::string& typed) {
  std::string script;
  bool done = false;
  for (const std::string& a : kAnswers) {
    if (!done && a == good) {
      script += typed + "\n";
      done = true;
    }
    script += a + "\n";
  }
  EXPECT_TRUE(done) << good;
  return script;
}

// The answers with the first answer `good` replaced by `typed` (none replaced: good empty).
std::string script_replacing(const std::string& good, const std::string& typed) {
  std::string script;
  bool done = good.empty();
  for (const std::string& a : kAnswers) {
    const bool replace = !done && a == good;
    done = done || replace;
    script += (replace ? typed : a) + "\n";
  }
  EXPECT_TRUE(done) << good;
  return script;
}

// TABs as typed and as they stand in the old log, not expanded to blanks.
const std::vector<std::pair<std::string, std::string>> kTabsKept = {{"TABSIZE", "0"}};

void put_data(const Sandbox& box) {
  box.write_file("pred.txt", data_file("Predictor", 3, 1901, 60, predictor));
  box.write_file("dep.txt", data_file("Predictand", 2, 1921, 50, predictand));
  // Other data under the cut name: reading it in place of pred.txt would change the result.
  box.write_file(kCutName, data_file("Predictand", 3, 1921, 50, predictand));
}

std::string too_long(int allowed) {
  return "*** The answer is too long: it may have at most " + std::to_string(allowed) +
         " characters ***";
}

class TavikLongAnswers : public ::testing::Test {
 protected:
  void SetUp() override { put_data(box_); }
  Sandbox box_{harness::bin_path("tavik"), CopyProgram::No};
};

// Each over-long answer is refused once, with the number of characters the question takes, and
// the question comes again; the run then ends as the run of the answers that fit, with the same
// answer log and listing.
TEST_F(TavikLongAnswers, TypedAnswersLongerThanTheirBufferAreAskedAgain) {
  const RunResult base = box_.run(script_with("", ""));
  ASSERT_EQ(base.exit_code, 0) << base.transcript;
  const std::string base_log = box_.read_file("tavikOSX_log.txt");
  const std::string base_listing = box_.read_file("tavikOSX_out.txt");

  const struct {
    const char* what;
    std::string good;   // the answer that follows the refused one
    std::string typed;  // longer than the buffer
    int allowed;
    std::string prompt;  // the question asked again
  } cases[] = {
      {"count", "3", "100000", 4, " How many time series"},
      {"count with a leading zero", "3", "00012", 4, " How many time series"},
      {"year", "1901", "01801", 4, " First year"},
      {"negative year", "1931", "-1000", 4, " Enter the calibration period:"},
      {"file name", "pred.txt", kCutName + "x", 40, " Enter your predictor file name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box(harness::bin_path("tavik"), CopyProgram::No);
    put_data(box);
    const RunResult r = box.run(script_with(c.good, c.typed));
    ASSERT_EQ(r.exit_code, 0) << r.transcript;
    EXPECT_EQ(count(r.transcript, too_long(c.allowed)), 1u) << r.transcript;
    EXPECT_NE(r.transcript.find(c.typed + "\n\n " + too_long(c.allowed) + "\n"), std::string::npos)
        << r.transcript;
    // The prompt again, right after the message (after an empty line where it has one).
    const std::size_t after = r.transcript.find(too_long(c.allowed)) + too_long(c.allowed).size();
    EXPECT_NE(r.transcript.substr(after, c.prompt.size() + 2).find(c.prompt), std::string::npos)
        << r.transcript.substr(after, 80);
    EXPECT_EQ(box.read_file("tavikOSX_log.txt"), base_log);
    EXPECT_EQ(box.read_file("tavikOSX_out.txt"), base_listing);
  }
}

// Fault: with TABs kept, a TAB after a year that fits made it too long; a code in column 1
// with more after it than the buffer takes ("/" stops, "B" goes back) was refused as too long
// instead of acting. Each run ends as the run of the answers that fit, or of "/" alone.
TEST_F(TavikLongAnswers, TrailingTabsAndCodesInColumnOneAreNotRefusedAsTooLong) {
  const struct {
    const char* what;
    std::string script;
    std::string same_as;  // the script of the run it must read like
    std::string shown;    // the typed answer that stands in the transcript...
    std::string as;       // ...where that run shows this one
  } cases[] = {
      {"year and a TAB", script_replacing("1901", "1901\t"), script_replacing("", ""), "1901\t",
       "1901"},
      {"stop and a year", script_replacing("1901", "/1801"), script_replacing("1901", "/"),
       "/1801", "/"},
      {"back at the last year", script_with("1960", "Back to the first year\n1901"),
       script_replacing("", ""), "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box(harness::bin_path("tavik"), CopyProgram::No);
    put_data(box);
    const RunResult r = box.run(c.script, std::chrono::seconds(20), kTabsKept);
    const std::string log = box.read_file("tavikOSX_log.txt");
    const std::string listing = box.read_file("tavikOSX_out.txt");
    Sandbox other(harness::bin_path("tavik"), CopyProgram::No);
    put_data(other);
    const RunResult expected = other.run(c.same_as, std::chrono::seconds(20), kTabsKept);
    EXPECT_EQ(r.exit_code, expected.exit_code) << r.transcript;
    EXPECT_EQ(r.transcript.find("too long"), std::string::npos) << r.transcript;
    if (!c.shown.empty()) {
      std::string transcript = r.transcript;
      const std::size_t at = transcript.find("==> " + c.shown + "\n");
      ASSERT_NE(at, std::string::npos) << transcript;
      EXPECT_EQ(transcript.replace(at + 4, c.shown.size(), c.as), expected.transcript);
    }
    EXPECT_EQ(log, other.read_file("tavikOSX_log.txt"));
    EXPECT_EQ(listing, other.read_file("tavikOSX_out.txt"));
  }
}

// A replayed line with text after its value's field (an edited log) stops the run with exit
// status 3, naming the line, how many characters the answer may have and its columns, on the
// console and in the listing. The unedited log replays to the end.
TEST_F(TavikLongAnswers, ReplayedAnswersLongerThanTheirFieldStopTheRun) {
  ASSERT_EQ(box_.run(script_with("", "")).exit_code, 0);
  const std::string log = box_.read_file("tavikOSX_log.txt");

  const struct {
    std::string label;  // the first log line beginning with it is edited
    std::string value;  // from column 35
    int allowed;
    const char* columns;
  } cases[] = {
      {" Number of series:", "100000", 5, "35-39"},
      {" First year:", "01801", 4, "35-38"},
      {" Calibration first year:", "-1000", 4, "35-38"},
      {" File name:", kCutName + "x", 40, "35-74"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<std::string> lines = lines_of(log);
    std::string edited;
    int line_number = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const bool edit = line_number == 0 && lines[i].rfind(c.label, 0) == 0;
      if (edit) line_number = static_cast<int>(i) + 1;
      edited += (edit ? at(c.label, 35, c.value) : lines[i]) + "\n";
    }
    ASSERT_NE(line_number, 0);

    Sandbox other(harness::bin_path("tavik"), CopyProgram::No);
    put_data(other);
    other.write_file("old.txt", edited);
    const RunResult r = other.run("\ny\nold.txt\n");
    EXPECT_EQ(r.exit_code, 3) << r.transcript;
    const std::string message = "*** The answer on line " + std::to_string(line_number) +
                                " of the old log file is too long: it may have at most " +
                                std::to_string(c.allowed) + " characters (columns " + c.columns +
                                ") ***";
    EXPECT_NE(r.transcript.find("\n\n    " + message + "\n"), std::string::npos) << r.transcript;
    EXPECT_NE(other.read_file("tavikOSX_out.txt").find("\n" + t10(message) + "\n"),
              std::string::npos);
    EXPECT_EQ(r.transcript.find("Finished"), std::string::npos);
  }

  // The unedited log replays to the end, also with a TAB after every line where TABs are kept
  // (it once stopped at the first line as too long).
  std::string tabbed;
  for (const std::string& line : lines_of(log)) tabbed += line + "\t\n";
  std::string listing;
  for (const std::string& old : {log, tabbed}) {
    SCOPED_TRACE(old == log ? "as written" : "TABs after the lines");
    Sandbox other(harness::bin_path("tavik"), CopyProgram::No);
    put_data(other);
    other.write_file("old.txt", old);
    const RunResult r = other.run("\ny\nold.txt\n", std::chrono::seconds(20), kTabsKept);
    EXPECT_EQ(r.exit_code, 0) << r.transcript;
    if (listing.empty())
      listing = other.read_file("tavikOSX_out.txt");
    else
      EXPECT_EQ(other.read_file("tavikOSX_out.txt"), listing);
  }
}

}  // namespace
