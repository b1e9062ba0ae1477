// Whole-program runs of tavik with answers longer than their buffer: typed, they are refused
// with a message and the question is asked again, so the run ends as with the answer that
// fits; replayed from an edited log, they stop the run (exit 3) naming the log line. They were
// once cut to the buffer without a word ("100000" series read as 1000).
#include <gtest/gtest.h>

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

  Sandbox other(harness::bin_path("tavik"), CopyProgram::No);
  put_data(other);
  other.write_file("old.txt", log);
  EXPECT_EQ(other.run("\ny\nold.txt\n").exit_code, 0);
}

}  // namespace
