// Whole-program runs of tavik up to the title: banner, log question, save flag, southern
// hemisphere, title, interactively and by replay of the answer log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "listing_text.h"

namespace {

using harness::CopyProgram;
using harness::RunResult;
using harness::Sandbox;
using namespace listing_text;


void expect_lines(const std::string& actual, const std::vector<std::string>& expected,
                  const char* what) {
  const auto got = lines_of(actual);
  EXPECT_EQ(got.size(), expected.size()) << what << ":\n" << actual;
  for (std::size_t i = 0; i < got.size() && i < expected.size(); ++i)
    EXPECT_EQ(got[i] + ";", expected[i] + ";") << what << " line " << i + 1;
}

// Listing lines of each step, written from the program's formats.
const std::vector<std::string> kNewLogListed = {
    "", at(t10("New log file opened:"), 45, "tavikOSX_log.txt")};
std::vector<std::string> old_log_listed(const std::string& name) {
  return {"", at(t10("Old log file opened:"), 45, field(name, 40))};
}
const std::string kSavedListed = t10("Intermediate output files will be saved");
const std::string kNotSavedListed = t10("Intermediate output files will not be saved");
const std::vector<std::string> kSet1Listed = {
    "", t10("Southern hemisphere tree rings are predictors:"),
    t10("First year of predictors will be shifted forward one year")};
const std::vector<std::string> kSet2Listed = {
    "", t10("Southern hemisphere tree rings are predictands:"),
    t10("First year of predictors will be shifted backward one year")};
std::vector<std::string> title_listed(const std::string& title) {
  return {"", t10("Title: " + field(title, 65))};
}

// Answer-log lines.
std::string save_logged(const std::string& c) { return at(" Save intermediate output:", 38, c); }
std::string sh_logged(const std::string& c) {
  return at(" Southern hemisphere tree rings:", 38, c);
}
std::string title_logged(const std::string& title) { return at(" Title:", 35, field(title, 50)); }

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const std::string kBanner =
    "\n"
    " Tavik December/28/2011 **************************************\n"
    "\n"
    "  This program is currently dimensioned to process up to  3301\n"
    "  predictors of length 2500 and  3301 predictands\n"
    "  of length  200. Each number of variables includes the\n"
    "  original input plus any lags or leads generated from them\n"
    "  Thus, if no lags or leads are used, this represents the\n"
    "  maximum number of predictors and predictands that can be\n"
    "  read in. If the maximum number of lags (5) and leads (5)\n"
    "  per variable is used, the number of input predictors is \n"
    "    300 and input predictands is   300. Keep this in mind.\n"
    "  If you have too much data, enter / exit. Otherwise, hit\n"
    "  <RET> to continue on to greater glory with PC regression.\n";

const std::string kLogPrompt = at(" Read commands from log file? Y/N", 45, "==> ");
const std::string kOldNamePrompt = at(" Enter your old log file name", 45, "==> ");
const std::string kSavePrompt = at(" Save intermediate output files? Y/<N>", 45, "==> ");
const std::string kShPrompt = at(" Any southern hemisphere tree rings? Y/N:", 45, "==> ");
const std::string kSetPrompt = at("    predictands  (2)", 45, "==> ");
const std::string kTitlePrompt = " Title: ";

// The start of a run leads on to the predictor data file question; the scripts and logs of
// these tests end with the title, so the run ends there with the fatal end of its input (the
// console's, or the old log's at the file-name line).
const std::string kPredictorFilePrompt = at(" Enter your predictor file name", 45, "==> ");
void expect_ends_at_predictor_file(const RunResult& r, bool replay) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_NE(r.exit_code, 0) << r.transcript;
  if (replay) {
    EXPECT_EQ(count(r.transcript, kPredictorFilePrompt), 0u) << r.transcript;
    EXPECT_NE(r.transcript.find("READ on unit 10"), std::string::npos) << r.transcript;
  } else {
    EXPECT_EQ(count(r.transcript, kPredictorFilePrompt), 1u) << r.transcript;
    EXPECT_NE(r.transcript.find("end of console input"), std::string::npos) << r.transcript;
  }
}

class TavikStart : public ::testing::Test {
 protected:
  RunResult run(const std::string& script) {
    RunResult r = box_.run(script);
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  Sandbox box_{harness::bin_path("tavik"), CopyProgram::No};
};

TEST_F(TavikStart, BannerShowsTheCapacitiesAndSlashBailsOut) {
  RunResult r = run("/\n");
  EXPECT_EQ(r.exit_code, 0);
  // Input lines are echoed to the transcript (standard input is not a terminal).
  EXPECT_EQ(r.transcript, kBanner + "/\nBAILOUT TIME\n");
  EXPECT_FALSE(box_.exists("tavikOSX_out.txt"));  // stopped before the listing is created
  EXPECT_FALSE(box_.exists("tavikOSX_log.txt"));
}

TEST_F(TavikStart, AnyOtherBannerAnswerContinues) {
  for (const char* banner : {"\n", "go on\n", " /\n"}) {
    RunResult r = run(std::string(banner) + "/\n");  // then "/" at the log question
    EXPECT_EQ(r.exit_code, 0) << banner;
    EXPECT_EQ(r.transcript, kBanner + banner + "\n" + kLogPrompt + "/\n") << banner;
    EXPECT_TRUE(box_.exists("tavikOSX_out.txt")) << banner;
    EXPECT_EQ(box_.read_file("tavikOSX_out.txt"), "") << banner;
  }
}

TEST_F(TavikStart, InteractiveRunDefaultsAndRefusedLogAnswer) {
  // "x" at the log question asks again; an empty save answer is n; SH answer "q" is n.
  RunResult r = run("\nx\nn\n\nq\nA short title\n");
  expect_ends_at_predictor_file(r, false);
  EXPECT_EQ(count(r.transcript, kLogPrompt), 2u);
  // The console names the log file as it is on the disk.
  EXPECT_NE(r.transcript.find("New log file opened: tavikOSX_log.txt\n"), std::string::npos);
  EXPECT_TRUE(box_.exists("tavikOSX_log.txt"));
  EXPECT_EQ(count(r.transcript, kSetPrompt), 0u);
  EXPECT_EQ(count(r.transcript, kTitlePrompt), 1u);
  expect_lines(box_.read_file("tavikOSX_out.txt"),
               concat({kNewLogListed, {kNotSavedListed}, title_listed("A short title")}),
               "listing");
  expect_lines(box_.read_file("tavikOSX_log.txt"),
               {save_logged("n"), sh_logged("n"), title_logged("A short title")}, "log");
}

TEST_F(TavikStart, SaveAnswersAreStoredAsYesOrN) {
  struct Case {
    const char* typed;
    const char* logged;
    bool saved;
  } cases[] = {{"Y", "Y", true}, {"y", "y", true},  {"N", "n", false},
               {"", "n", false}, {"x", "n", false}, {" y", "n", false}};
  for (const Case& c : cases) {
    RunResult r = run(std::string("\nN\n") + c.typed + "\nn\nT\n");
    expect_ends_at_predictor_file(r, false);
    expect_lines(
        box_.read_file("tavikOSX_out.txt"),
        concat({kNewLogListed, {c.saved ? kSavedListed : kNotSavedListed}, title_listed("T")}),
        c.typed);
    expect_lines(box_.read_file("tavikOSX_log.txt"),
                 {save_logged(c.logged), sh_logged("n"), title_logged("T")}, c.typed);
  }
}

TEST_F(TavikStart, VariableSetRefusesBadCodesAndGoesBackToTheSouthernQuestion) {
  // Set answers "0", "3", "x" are refused; "b" returns to the southern-hemisphere question,
  // where "Y" asks the set again and "2" is accepted.
  RunResult r = run("\nn\ny\ny\n0\n3\nx\nb\nY\n2\nTitle two\n");
  expect_ends_at_predictor_file(r, false);
  EXPECT_EQ(count(r.transcript, kShPrompt), 2u);
  EXPECT_EQ(count(r.transcript, kSetPrompt), 5u);
  EXPECT_EQ(count(r.transcript, " Enter which variable set:\n    predictors   (1)\n"), 5u);
  expect_lines(box_.read_file("tavikOSX_out.txt"),
               concat({kNewLogListed, {kSavedListed}, kSet2Listed, title_listed("Title two")}),
               "listing");
  expect_lines(box_.read_file("tavikOSX_log.txt"),
               {save_logged("y"), sh_logged("Y"), at(" Predictand set:", 38, "2"),
                title_logged("Title two")},
               "log");
}

TEST_F(TavikStart, VariableSetOneTakesTheFirstCharacterOnly) {
  RunResult r = run("\nn\n\ny\n12\nT\n");
  expect_ends_at_predictor_file(r, false);
  expect_lines(box_.read_file("tavikOSX_out.txt"),
               concat({kNewLogListed, {kNotSavedListed}, kSet1Listed, title_listed("T")}),
               "listing");
  expect_lines(
      box_.read_file("tavikOSX_log.txt"),
      {save_logged("n"), sh_logged("y"), at(" Predictor set:", 38, "1"), title_logged("T")}, "log");
}

TEST_F(TavikStart, BackAtTheSouthernQuestionRestartsTheNewLog) {
  // First pass: save y, then "B" at the southern-hemisphere question; second pass: N again,
  // save empty (n), SH n. The log holds only the second pass; the listing both.
  RunResult r = run("\nn\ny\nB\nn\n\nn\nT\n");
  expect_ends_at_predictor_file(r, false);
  EXPECT_EQ(count(r.transcript, kLogPrompt), 2u);
  expect_lines(box_.read_file("tavikOSX_log.txt"),
               {save_logged("n"), sh_logged("n"), title_logged("T")}, "log");
  expect_lines(
      box_.read_file("tavikOSX_out.txt"),
      concat({kNewLogListed, {kSavedListed}, kNewLogListed, {kNotSavedListed}, title_listed("T")}),
      "listing");
}

// Fault: after "B" back to the log question, answering Y left the abandoned new log open as a
// second log. It is closed now: it holds the abandoned line, and it can even be named as the
// old log (a file still connected to unit 11 could not be opened on unit 10).
TEST_F(TavikStart, AbandonedNewLogIsClosedWhenReplayIsChosen) {
  box_.write_file(
      "old.txt", save_logged("Y") + "\n" + sh_logged("n") + "\n" + title_logged("Replayed") + "\n");
  RunResult r = run("\nn\ny\nB\ny\nold.txt\n");
  expect_ends_at_predictor_file(r, true);
  EXPECT_EQ(box_.read_file("tavikOSX_log.txt"), save_logged("y") + "\n");
  expect_lines(box_.read_file("tavikOSX_out.txt"),
               concat({kNewLogListed,
                       {kSavedListed},
                       old_log_listed("old.txt"),
                       {kSavedListed},
                       title_listed("Replayed")}),
               "listing");

  RunResult again = run("\nn\ny\nB\ny\ntavikOSX_log.txt\n");
  // The abandoned log replays its save line, then ends before the southern-hemisphere line.
  EXPECT_NE(again.exit_code, 0) << again.transcript;
  EXPECT_NE(again.transcript.find("Old log file opened: tavikOSX_log.txt"), std::string::npos)
      << again.transcript;
}

// Each name that does not open is followed by one line with the reason before the name is
// asked again (it used to be asked again in silence).
TEST_F(TavikStart, OldLogNameIsAskedUntilOneOpensWithTheReason) {
  box_.write_file("mylog",
                  save_logged("n") + "\n" + sh_logged("n") + "\n" + title_logged("X") + "\n");
  // A "/" is a file name here, not a stop.
  RunResult r = run("\ny\nnone.txt\n/\n\nmylog\n");
  expect_ends_at_predictor_file(r, true);
  EXPECT_EQ(count(r.transcript, kOldNamePrompt), 4u);
  for (const char* reason : {"cannot open file 'none.txt': No such file or directory",
                             "cannot open '/': it is a folder", "no file name given"})
    EXPECT_NE(r.transcript.find("\n\n *** " + std::string(reason) + " ***\n\n" + kOldNamePrompt),
              std::string::npos)
        << r.transcript;
  EXPECT_NE(r.transcript.find("Old log file opened: mylog"), std::string::npos);
  EXPECT_FALSE(box_.exists("tavikOSX_log.txt"));  // no new log in replay mode
}

// Fault: the old-log name question asked again without limit; end of console input now ends
// the run with a fatal I/O error.
TEST_F(TavikStart, EndOfInputAtTheOldLogNameIsFatal) {
  RunResult r = run("\ny\nmissing.txt\n");
  EXPECT_FALSE(r.timed_out);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_EQ(count(r.transcript, kOldNamePrompt), 2u);
  EXPECT_NE(r.transcript.find("Fatal I/O error"), std::string::npos) << r.transcript;
}

TEST_F(TavikStart, EndOfInputAtAnyQuestionIsFatal) {
  for (const char* script : {"", "\n", "\nn\n", "\nn\ny\n", "\nn\ny\ny\n", "\nn\ny\nn\n"}) {
    RunResult r = run(script);
    EXPECT_FALSE(r.timed_out) << script;
    EXPECT_NE(r.exit_code, 0) << script;
  }
}

TEST_F(TavikStart, SlashStopsAtEveryQuestionWithoutText) {
  struct Case {
    const char* script;
    const char* last_prompt_of;
  } cases[] = {{"\n/\n", "log"},
               {"\nn\n/\n", "save"},
               {"\nn\nn\n/\n", "sh"},
               {"\nn\nn\ny\n/\n", "set"},
               {"\nn\nn\nn\n/ a title\n", "title"}};
  for (const Case& c : cases) {
    RunResult r = run(c.script);
    EXPECT_EQ(r.exit_code, 0) << c.last_prompt_of;
    EXPECT_EQ(r.transcript.find("BAILOUT"), std::string::npos);
    // The last line is the prompt with the echoed "/" answer: no stop text follows.
    const std::string tail = lines_of(r.transcript).back();
    EXPECT_TRUE(tail.ends_with("==> /") || tail == kTitlePrompt + "/ a title")
        << c.last_prompt_of << ": " << tail;
  }
  // Nothing of the stopped dialogue is logged: the SH line waits for the set code.
  run("\nn\nn\ny\n/\n");
  expect_lines(box_.read_file("tavikOSX_log.txt"), {save_logged("n")}, "log");
}

TEST_F(TavikStart, LongTitleIsListedWith65AndLoggedWith50Characters) {
  std::string title;
  for (int i = 0; title.size() < 70; ++i) title += static_cast<char>('a' + i % 26);
  ASSERT_EQ(title.size(), 70u);
  RunResult r = run("\nn\n\nn\n" + title + "\n");
  expect_ends_at_predictor_file(r, false);
  expect_lines(box_.read_file("tavikOSX_out.txt"),
               concat({kNewLogListed, {kNotSavedListed}, title_listed(title.substr(0, 65))}),
               "listing");
  const std::string log = box_.read_file("tavikOSX_log.txt");
  expect_lines(log, {save_logged("n"), sh_logged("n"), title_logged(title.substr(0, 50))}, "log");

  // The replay restores the first 50 characters; the other 30 are blank.
  box_.write_file("replay.txt", log);
  RunResult replay = run("\ny\nreplay.txt\n");
  expect_ends_at_predictor_file(replay, true);
  EXPECT_NE(replay.transcript.find("\n Title: " + title.substr(0, 50)), std::string::npos)
      << replay.transcript;
  expect_lines(
      box_.read_file("tavikOSX_out.txt"),
      concat({old_log_listed("replay.txt"), {kNotSavedListed}, title_listed(title.substr(0, 50))}),
      "replayed listing");
}

// An interactive run's answer log, replayed, gives the same listing (apart from the line that
// names the log) and asks nothing after the log question.
TEST_F(TavikStart, ReplayOfTheAnswerLogGivesTheSameListing) {
  struct Case {
    const char* answers;  // after the banner and the log question
  } cases[] = {{"y\ny\n1\nSouthern predictors\n"},
               {"\nY\nB\ny\n2\nSouthern predictands, after going back\n"},
               {"n\nn\nNo southern rings\n"}};
  for (const Case& c : cases) {
    RunResult first = run(std::string("\nn\n") + c.answers);
    expect_ends_at_predictor_file(first, false);
    const std::string log = box_.read_file("tavikOSX_log.txt");
    const auto listing = lines_of(box_.read_file("tavikOSX_out.txt"));
    ASSERT_GE(listing.size(), 2u);

    Sandbox other(harness::bin_path("tavik"), CopyProgram::No);
    other.write_file("run1_log.txt", log);
    RunResult replay = other.run("\nY\nrun1_log.txt\n");
    expect_ends_at_predictor_file(replay, true);
    EXPECT_EQ(count(replay.transcript, "==> "), 2u) << replay.transcript;  // log, name
    EXPECT_FALSE(other.exists("tavikOSX_log.txt"));
    auto replayed = lines_of(other.read_file("tavikOSX_out.txt"));
    ASSERT_GE(replayed.size(), 2u);
    EXPECT_EQ(replayed[1], old_log_listed("run1_log.txt")[1]);
    replayed[1] = listing[1];
    EXPECT_EQ(replayed, listing) << c.answers;
  }
}

TEST_F(TavikStart, ReplayTakesValuesFromTheirColumnsOnly) {
  struct Case {
    std::string log;
    std::vector<std::string> listing;  // after the old-log lines
  } cases[] = {
      // Column 38 blank: save stored N; edited labels do not matter.
      {at(" anything", 38, " ") + "\n" + at(" edited label", 38, "y") + "\n" + at(" set", 38, "2") +
           "\n" + at(" t", 35, "Edited") + "\n",
       concat({{kNotSavedListed}, kSet2Listed, title_listed("Edited")})},
      // SH n: no set line is read; the next line is the title.
      {save_logged("y") + "\n" + sh_logged("n") + "\n" + title_logged("No set") + "\n",
       concat({{kSavedListed}, title_listed("No set")})},
      // Any SH value other than Y or y is n.
      {save_logged("x") + "\n" + sh_logged("B") + "\n" + title_logged("B is no") + "\n",
       concat({{kNotSavedListed}, title_listed("B is no")})},
  };
  for (const Case& c : cases) {
    box_.write_file("old", c.log);
    RunResult r = run("\ny\nold\n");
    expect_ends_at_predictor_file(r, true);
    expect_lines(box_.read_file("tavikOSX_out.txt"), concat({old_log_listed("old"), c.listing}),
                 c.log.c_str());
  }
}

TEST_F(TavikStart, ReplayFailsOnALineThatDoesNotConvertOrIsMissing) {
  const std::string cases[] = {
      save_logged("n") + "\n" + sh_logged("y") + "\n" + at(" Predictor set:", 38, "x") + "\n" +
          title_logged("T") + "\n",                     // a letter for the set code
      save_logged("n") + "\n" + sh_logged("n") + "\n",  // the title line is missing
      "",                                               // empty log
  };
  for (const std::string& log : cases) {
    box_.write_file("bad", log);
    RunResult r = run("\ny\nbad\n");
    EXPECT_FALSE(r.timed_out);
    EXPECT_NE(r.exit_code, 0) << log;
    EXPECT_NE(r.transcript.find("READ on unit 10"), std::string::npos) << r.transcript;
  }
}

}  // namespace
