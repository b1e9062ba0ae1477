// gridclip's smoothing dialogue and plot options menu, and the end of console input at any
// question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gridclip_run.h"

namespace {

using namespace gridclip_test;

TestAtlas twelve_years() {
  TestAtlas a;
  a.points = {{1.0, 1.0}, {2.0, 2.0}};
  for (int k = 0; k < 12; ++k) a.rows.push_back({0.3 * k - 1.0, (k % 3) - 0.5});
  return a;
}

const std::vector<std::string_view> kBox = {"5", "0", "5", "0", "y", "Spain", "y", "n"};

std::vector<std::string_view> with_box(std::initializer_list<std::string_view> rest) {
  std::vector<std::string_view> s = kBox;
  s.insert(s.end(), rest.begin(), rest.end());
  return s;
}

const std::string kPeriodQuestion = "\n For plotting the regional scPDSI, what\n";
std::string period_asked(std::string_view answer) {
  return kPeriodQuestion + asked("spline smoothing in years do you want?", answer);
}
std::string different_asked(std::string_view answer) {
  return "\n" + asked("Want a different spline smoothing? y/<n>", answer);
}
std::string new_level_asked(std::string_view answer) {
  return "\n" + asked("Enter your new level of spline smoothing", answer);
}

std::string column_header(const Session& run) {
  return lines_of(run.read_file("Spain_AVG.txt"))[1];
}

// Periods below 5 and answers that are not integers ask again; 5 is accepted.
TEST(GridclipDialogue, SmoothingPeriodQuestion) {
  Session run;
  run.install(twelve_years());
  const harness::RunResult r =
      run.answer(with_box({"4", "7.5", "five", "5", "", "n", "", "n", ""}));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(contains(r.transcript, period_asked("4") + period_asked("7.5") +
                                         period_asked("five") + period_asked("5") + kMenu))
      << r.transcript;
  EXPECT_EQ(column_header(run), " year   ncnt    mean   sigma   sderr   5yrmn   5yrsg   5yrse");
}

// "y" and 10 draw the first plot again with period 10; 3 is refused and the question comes
// back; the second plot, the standard error and the column header use 10.
TEST(GridclipDialogue, DifferentSmoothingPeriod) {
  Session run;
  run.install(twelve_years());
  const harness::RunResult r =
      run.answer(with_box({"5", "", "y", "10", "", "Y", "x", "3", "", "", "n", ""}));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(contains(r.transcript, kMenu + "\n" + different_asked("y") + new_level_asked("10") +
                                         kMenu + "\n" + different_asked("Y") +
                                         new_level_asked("x") + new_level_asked("3") +
                                         different_asked("") + kMenu + "\n" + "\n" +
                                         asked("Extract another region now? y/<n>", "n")))
      << r.transcript;
  EXPECT_EQ(column_header(run), " year   ncnt    mean   sigma   sderr  10yrmn  10yrsg  10yrse");
  EXPECT_EQ(occurrences(r.transcript, "plot options menu"), 3u);
}

TEST(GridclipDialogue, PeriodOfFourDigitsFillsTheHeaderWithAsterisks) {
  Session run;
  run.install(twelve_years());
  ASSERT_EQ(run.answer(with_box({"1000", "", "n", "", "n", ""})).exit_code, 0);
  EXPECT_EQ(column_header(run), " year   ncnt    mean   sigma   sderr ***yrmn ***yrsg ***yrse");
}

// [s]ave writes the PostScript file named after the plot title, names it and shows the menu
// again; [r]eplot draws again and shows the menu again; a blank goes on. Saving the second plot
// keeps the first one's file and writes its own, numbered.
TEST(GridclipDialogue, PlotOptionsMenu) {
  Session run;
  run.install(twelve_years());
  const harness::RunResult r = run.answer(with_box({"5", "s", "r", "", "n", "S", "c", "n", ""}));
  EXPECT_EQ(r.exit_code, 0);
  const std::string saved = "\n Plot saved in PostScript file: ExtractedscPDSIRegion:Spain_AVG.txt";
  EXPECT_TRUE(contains(r.transcript, kMenu + "s\n" + saved + ".ps\n" + kMenu + "r\n" + kMenu +
                                         "\n" + different_asked("n") + kMenu + "S\n" + saved +
                                         "_2.ps\n" + kMenu + "c\n"))
      << r.transcript;
  for (const char* name :
       {"ExtractedscPDSIRegion:Spain_AVG.txt.ps", "ExtractedscPDSIRegion:Spain_AVG.txt_2.ps"}) {
    const std::string ps = run.read_file(name);
    EXPECT_EQ(ps.substr(0, 4), "%!PS") << name;
    EXPECT_TRUE(contains(ps, "%%EOF")) << name;
    EXPECT_EQ(occurrences(ps, "%%Page:"), 1u) << name;
  }
}

// End of console input at any question ends the run with a fatal I/O error instead of asking
// forever; the region files written so far are complete.
TEST(GridclipDialogue, EndOfInputAtAnyQuestionIsAFatalError) {
  const std::vector<std::string_view> full = with_box({"5", "", "y", "10", "", "n", "", "y"});
  for (std::size_t cut = 0; cut < full.size(); ++cut) {
    Session run;
    run.install(twelve_years());
    const harness::RunResult r = run.answer(
        std::vector<std::string_view>(full.begin(), full.begin() + static_cast<long>(cut)));
    EXPECT_EQ(r.exit_code, 1) << "after " << cut << " answers:\n" << r.transcript;
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(contains(r.transcript, "end of console input")) << cut;
  }
}

TEST(GridclipDialogue, EndOfInputAfterAnAnswerThatDoesNotConvertIsAFatalError) {
  for (std::vector<std::string_view> script : {with_box({"x"}), with_box({"5", "", "y", "x"})}) {
    Session run;
    run.install(twelve_years());
    const harness::RunResult r = run.answer(script);
    EXPECT_EQ(r.exit_code, 1) << r.transcript;
    EXPECT_FALSE(r.timed_out);
  }
}

TEST(GridclipDialogue, BoundThatDoesNotConvertIsAFatalError) {
  Session run;
  run.install(twelve_years());
  const harness::RunResult r = run.answer({"north", ""});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.transcript, "Fatal I/O error in READ")) << r.transcript;
}

}  // namespace
