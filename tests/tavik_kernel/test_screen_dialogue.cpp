// Tests of screen's dialogue: conversions and ranges, "B" and "/", the answer lines and
// listing lines of each group, and the replay of the answer log to the same settings.
#include <gtest/gtest.h>

#include "screen_fixture.h"
#include "tavik/kernel/screen_dialogue.h"

namespace {

using namespace screen_test;

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int count_of_text(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// What one call of ask leaves behind. When the dialogue throws, s keeps its defaults, because the
// assignment from screen_dialogue never happens. log is filled only by an interactive run and
// log_left_over only by a replay.
struct DialogueRun {
  tavik::ScreenSettings s;
  std::string console, listing, log;
  bool stopped = false, fatal = false, log_left_over = false;
  std::string stop_text;
};

class ScreenDialogueTest : public ScreenTest {
 protected:
  // Without old_log the answers come from typed and the answer log goes to unit 11. With old_log
  // its text becomes the file on unit 10, from which the dialogue takes its answers. Both ways
  // list on unit 6.
  DialogueRun ask(const std::string& typed, const std::string* old_log = nullptr, int nx = 5) {
    std::istringstream in(typed);
    std::ostringstream out;
    textio::set_console(in, out, false);
    DialogueRun r;
    textio::open(6, "listing.out", textio::OpenStatus::Unknown);
    if (old_log) {
      // The stream is a temporary that closes at the end of this statement, so the whole log is on
      // disk before unit 10 opens it. Binary mode keeps the line ends as they are.
      std::ofstream("old_log.out", std::ios::binary) << *old_log;
      textio::open(10, "old_log.out", textio::OpenStatus::Old);
    } else {
      textio::open(11, "new_log.out", textio::OpenStatus::Unknown);
    }
    try {
      r.s = tavik::screen_dialogue(tavik::Dialogue(old_log ? 'Y' : 'N'), nx, 6);
      if (old_log) {
        textio::Text rest(80);
        // One more read after the dialogue must meet the end of the log. Any other status means
        // that the replay consumed fewer lines than the interactive run wrote.
        r.log_left_over = textio::try_read(10, "(a)", rest).status != textio::IoStatus::End;
      }
    } catch (const textio::ProgramStop& s) {
      r.stopped = true;
      r.stop_text = s.text;
    } catch (const textio::FatalIoError&) {
      r.fatal = true;
    }
    // Placed after the handlers so that a stopped or fatal run also frees the units before its
    // files are read and before the next call opens them again.
    textio::reset_units();
    // in and out are locals, so the console must leave them before this function returns.
    textio::set_console(std::cin, std::cout, false);
    r.console = out.str();
    r.listing = read_file("listing.out");
    if (!old_log) r.log = read_file("new_log.out");
    return r;
  }
};

// Retries, "B" from the tails question back to the level, a refused sign, a blank criterion
// (0), a refused count, the probability criterion with an implied decimal point, and a blank
// output length.
TEST_F(ScreenDialogueTest, InteractiveAnswersLogListAndReplay) {
  // In order: blank level refused, 5 read as 0.005, b back to the level, 1.0; tails 3 refused, 1;
  // sign x refused, -; blank criterion; count 0 refused, 3; regression criterion 2, its cutoff 5
  // read as 0.005; blank output length, taken as S.
  const std::string typed = "\n5\nb\n1.0\n3\n1\nx\n-\n\n0\n3\n2\n5\n\n";
  const DialogueRun r = ask(typed);
  ASSERT_FALSE(r.stopped || r.fatal) << r.console;
  EXPECT_FLOAT_EQ(r.s.level, 1.0f);
  EXPECT_EQ(r.s.tails, 1);
  EXPECT_EQ(r.s.sign, '-');
  EXPECT_EQ(r.s.eigen_criterion, 0);
  EXPECT_EQ(r.s.m, 3);
  EXPECT_EQ(r.s.criterion, '2');
  EXPECT_FLOAT_EQ(r.s.p_cutoff, 0.005f);
  EXPECT_FLOAT_EQ(r.s.t_cutoff, 2.0f);  // the default of the cutoff not asked
  EXPECT_EQ(r.s.output_length, 'S');
  // Five-character values start at 34 and single characters stand at 38, so all answers end in the
  // same column. Refused answers and the level given up by "b" leave no line.
  EXPECT_EQ(r.log, at(" Screening Alpha Level:", 34, "1.000") + "\n" +
                       at(" 1 or 2 tailed test:", 38, "1") + "\n" +
                       at(" Sign of correlation:", 38, "-") + "\n" +
                       at(" Eigenvalue cutoff option:", 38, "0") + "\n" +
                       at(" First m eigenvectors selected:", 34, "    3") + "\n" +
                       at(" Regression: Probability", 38, "2") + "\n" +
                       at(" Probability level cutoff:", 34, "0.005") + "\n" +
                       at(" Regression output length:", 38, "S") + "\n");
  // The listing has its own formats: the level with four decimals, the cutoff without its leading
  // zero, and the eigenvector criterion and count joined in one line. The output length is not
  // listed.
  EXPECT_EQ(r.listing,
            "\n         Criteria for screening predictors:\n\n" +
                at("         Probability level for screening correlations: ", 59, "1.0000") +
                "\n" + at("         Number of tails for testing correlations: ", 60, "1") + "\n" +
                at("         Sign of selected tail: ", 60, "-") + "\n" +
                at("         Eigenvector selection criterion: ", 60, "First   3") + "\n" +
                at("         Regression model selection criterion: ", 60, "probability") + "\n" +
                at("         Probability level for accepting ", 60, "predictors: .005") + "\n");
  // The level question is shown again from its first line after each refusal and after "B".
  EXPECT_EQ(count_of_text(r.console, "Screen the predictors by correlation with the "
                                     "predictands:\n"),
            3);
  // Asked once for x and once for -; the count below likewise for 0 and 3.
  EXPECT_EQ(count_of_text(r.console, "Sign of correlation (+ or -)"), 2);
  EXPECT_EQ(count_of_text(r.console, "How many eigenvectors"), 2);
  EXPECT_NE(r.console.find(at("    All eigenvectors            (4)", 45, "==> ")),
            std::string::npos);

  // Nothing is typed here, so a replay that turned to the console would meet the end of input. The
  // empty console text shows that no question is printed either.
  const DialogueRun p = ask("", &r.log);
  ASSERT_FALSE(p.stopped || p.fatal);
  EXPECT_FALSE(p.log_left_over);
  EXPECT_TRUE(p.console.empty());
  EXPECT_EQ(p.listing, r.listing);
  EXPECT_FLOAT_EQ(p.s.level, r.s.level);
  EXPECT_EQ(p.s.sign, '-');
  EXPECT_EQ(p.s.m, 3);
  EXPECT_FLOAT_EQ(p.s.p_cutoff, 0.005f);
}

// Numbers read with their buffer formats: "(f5.3)" puts an implied decimal point before the
// last three digits; "(f5.0)" reads whole numbers.
TEST_F(ScreenDialogueTest, NumericAnswersConvertWithTheirFormats) {
  struct Row {
    std::string typed;
    float level, percent, t_cutoff;
    std::string log_tail;
  };
  // A typed point overrides the implied one: 5 gives 0.005 but 0.05 stays 0.05. A blank number
  // reads as zero, so the last row gets a t cutoff of 0, not the default 2.0 that stands when the
  // question is not asked.
  const Row rows[] = {
      {"5\n2\n2\n80\n1\n2\n\n", 0.005f, 80.0f, 2.0f,
       at(" Cumulative percent:", 34, "  80.") + "\n" + at(" Regression: t-statistic", 38, "1") +
           "\n" + at(" t-statistic cutoff:", 34, "  2.0") + "\n"},
      {"1\n2\n2\n\n1\n1.5\n\n", 0.001f, 0.0f, 1.5f,
       at(" Cumulative percent:", 34, "   0.") + "\n" + at(" Regression: t-statistic", 38, "1") +
           "\n" + at(" t-statistic cutoff:", 34, "  1.5") + "\n"},
      {"0.05\n2\n2\n100\n1\n\n\n", 0.05f, 100.0f, 0.0f,
       at(" Cumulative percent:", 34, " 100.") + "\n" + at(" Regression: t-statistic", 38, "1") +
           "\n" + at(" t-statistic cutoff:", 34, "  0.0") + "\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    const DialogueRun r = ask(row.typed);
    ASSERT_FALSE(r.stopped || r.fatal);
    EXPECT_FLOAT_EQ(r.s.level, row.level);
    EXPECT_FLOAT_EQ(r.s.percent, row.percent);
    EXPECT_FLOAT_EQ(r.s.t_cutoff, row.t_cutoff);
    EXPECT_NE(r.log.find(row.log_tail), std::string::npos) << r.log;
    // The logged values carry their decimal point, so reading them back does not scale them again.
    const DialogueRun p = ask("", &r.log);
    EXPECT_FALSE(p.log_left_over);
    EXPECT_FLOAT_EQ(p.s.percent, row.percent);
    EXPECT_FLOAT_EQ(p.s.t_cutoff, row.t_cutoff);
  }
}

// Out-of-range answers are asked again: level 0 and 1.5, tails 3, criterion 5, percent 101.
TEST_F(ScreenDialogueTest, OutOfRangeAnswersAreAskedAgain) {
  // "B" at the eigenvalue criterion asks that criterion again, not the tails: the 2 after it is
  // the criterion, 101 is a refused percent and 50 the accepted one.
  const DialogueRun r = ask("0\n1.5\n0.1\n3\n2\n5\nB\n2\n101\n50\n3\nL\n");
  ASSERT_FALSE(r.stopped || r.fatal);
  EXPECT_FLOAT_EQ(r.s.level, 0.1f);
  EXPECT_EQ(r.s.tails, 2);
  EXPECT_EQ(r.s.eigen_criterion, 2);
  EXPECT_FLOAT_EQ(r.s.percent, 50.0f);
  EXPECT_EQ(r.s.criterion, '3');
  EXPECT_EQ(r.s.output_length, 'L');
  // Shown for 5, for B and for 2; the refused percent repeats only its own question.
  EXPECT_EQ(count_of_text(r.console, "Enter predictor eigenvalue cutoff criterion:"), 3);
  // Two tails skip the sign question, so it leaves no answer line.
  EXPECT_EQ(r.log.find("Sign of correlation"), std::string::npos);
  // Criterion 3 has no cutoff, so the output length follows it directly.
  EXPECT_NE(r.log.find(at(" Regression: Max Adj RSQ", 38, "3") + "\n" +
                       at(" Regression output length:", 38, "L") + "\n"),
            std::string::npos);
}

// A regression criterion other than 1-4 is kept as typed, asks no cutoff and writes neither
// an answer line nor a listing line; "/" at the output length is an ordinary answer.
TEST_F(ScreenDialogueTest, OtherRegressionCriterionLeavesNoLines) {
  const DialogueRun r = ask("0.05\n2\n4\n7\n/\n");
  ASSERT_FALSE(r.stopped || r.fatal);
  EXPECT_EQ(r.s.criterion, '7');
  EXPECT_EQ(r.s.output_length, '/');
  EXPECT_EQ(r.log, at(" Screening Alpha Level:", 34, "0.050") + "\n" +
                       at(" 1 or 2 tailed test:", 38, "2") + "\n" +
                       at(" Eigenvalue cutoff option:", 38, "4") + "\n" +
                       at(" Regression output length:", 38, "/") + "\n");
  EXPECT_EQ(r.listing.find("Regression model selection"), std::string::npos);
  EXPECT_NE(r.listing.find("All Eigenvectors"), std::string::npos);
}

TEST_F(ScreenDialogueTest, SlashStopsAndEndOfInputIsFatal) {
  // The slash comes in turn at the level, tails, sign, eigenvalue criterion, eigenvector count,
  // regression criterion and probability cutoff. The output length is left out because a slash is
  // a valid answer there.
  for (const std::string typed : {"/\n", "0.05\n/\n", "0.05\n1\n/\n", "0.05\n2\n/\n",
                                  "0.05\n2\n0\n/\n", "0.05\n2\n4\n/\n", "0.05\n2\n4\n2\n/\n"}) {
    SCOPED_TRACE(typed);
    const DialogueRun r = ask(typed);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.stop_text, " ");
    // The output length is the last answer logged, so its absence shows that the stop came before
    // the dialogue was complete.
    EXPECT_TRUE(r.log.empty() || r.log.find("Regression output length") == std::string::npos);
  }
  // Input runs out at the eigenvalue criterion, which ends as a fatal read error and not as a
  // stop.
  const DialogueRun e = ask("0.05\n2\n");
  EXPECT_TRUE(e.fatal);
}

}  // namespace
