// curvestab program tests: the dialogue, a whole run over chosen columns (plots only, no
// files), and the series too short to smooth.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_run.h"

namespace {

using smoothing_test::asked;
using smoothing_test::contains;
using smoothing_test::kPressReturn;

struct Curvestab : smoothing_test::Session {
  Curvestab() : Session(CURVESTAB_PATH) {}
};

// Years 1901..1960: A a growing oscillation, B the same after 1910, C three values only.
std::string table_text() {
  std::string s = "year Abcdefghijklmnop B C\n";
  for (int i = 0; i < 60; ++i) {
    const double a = 10.0 + (1.0 + i / 10.0) * ((i * 7) % 5 - 2) + 0.3 * (i % 3);
    const std::string c = (i >= 20 && i < 23) ? std::to_string(i) : "-999";
    s += std::to_string(1901 + i) + " " + std::to_string(a) + " " +
         (i < 10 ? std::string("-999") : std::to_string(a)) + " " + c + "\n";
  }
  return s;
}

std::string dialogue(std::string_view start, std::string_view end) {
  return "\n" + asked("Enter the input file (/ to exit)", "table.txt") +
         asked("Enter number of columns including years", "4") +
         asked("Enter missing value flag, e.g., -999.00", "-999") + "\n" +
         asked("Enter the spline cutoff for smoothing", "20") +
         asked("Enter the spline cutoff for detrending", "30") +
         asked("Enter the spline cutoff for stabilizing", "10") +
         asked("What column to start? Range 1 -    3", start) +
         asked("What column to end?   Range 1 -    3", end);
}

TEST(CurvestabProgram, WholeRunPlotsAndWritesNoFile) {
  Curvestab run;
  run.write_file("table.txt", table_text());
  const harness::RunResult r =
      run.answer({"table.txt", "4", "-999", "20", "30", "10", "1", "2", ""});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.transcript, dialogue("1", "2") + kPressReturn);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(run.dir())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 2);  // the program and its table
}

// An input file name longer than its 80 characters is refused and asked again; the file of the
// cut name (once read in place of the one typed) is not read.
TEST(CurvestabProgram, InputFileNameLongerThanItsBufferIsAskedAgain) {
  Curvestab run;
  run.write_file("table.txt", table_text());
  const std::string cut = std::string(76, 'c') + ".txt";
  run.write_file(cut, "year Other\n1 7\n");
  const harness::RunResult r =
      run.answer({cut + "x", "table.txt", "4", "-999", "20", "30", "10", "1", "2", ""});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.transcript, "\n" + asked("Enter the input file (/ to exit)", cut + "x") +
                              "\n *** The answer is too long: it may have at most 80 characters "
                              "***\n" +
                              dialogue("1", "2") + kPressReturn);
}

// "/" in column 1 ends the run whatever follows it: also a path longer than the 80 characters
// of a name (once refused as too long and asked again).
TEST(CurvestabProgram, SlashEndsTheRunBeforeAnyFileIsOpened) {
  for (const std::string& name : {std::string("/"), "/" + std::string(90, 'p')}) {
    Curvestab run;
    const harness::RunResult r = run.answer({name, ""});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.transcript, "\n" + asked("Enter the input file (/ to exit)", name) + kPressReturn);
  }
}

TEST(CurvestabProgram, EndColumnBelowTheStartIsAskedAgain) {
  Curvestab run;
  run.write_file("table.txt", table_text());
  const harness::RunResult r =
      run.answer({"table.txt", "4", "-999", "20", "30", "10", "2", "1", "4", "2", ""});
  EXPECT_EQ(r.exit_code, 0);
  const std::string end = "What column to end?   Range 1 -    3";
  EXPECT_TRUE(
      contains(r.transcript, asked(end, "1") + asked(end, "4") + asked(end, "2") + kPressReturn))
      << r.transcript;
}

// Each of the three periods is asked again while it is 0 or below; the run then goes on.
TEST(CurvestabProgram, PeriodsOfZeroOrBelowAreAskedAgain) {
  Curvestab run;
  run.write_file("table.txt", table_text());
  const harness::RunResult r = run.answer(
      {"table.txt", "4", "-999", "0", "20", "-30", "30", "0", "-1", "10", "1", "1", ""});
  EXPECT_EQ(r.exit_code, 0);
  const std::string smoothing = "Enter the spline cutoff for smoothing";
  const std::string detrending = "Enter the spline cutoff for detrending";
  const std::string stabilizing = "Enter the spline cutoff for stabilizing";
  EXPECT_TRUE(contains(r.transcript,
                       "\n" + asked(smoothing, "0") + "\n" + asked(smoothing, "20") +
                           asked(detrending, "-30") + asked(detrending, "30") +
                           asked(stabilizing, "0") + asked(stabilizing, "-1") +
                           asked(stabilizing, "10") +
                           asked("What column to start? Range 1 -    3", "1")))
      << r.transcript;
  EXPECT_TRUE(contains(r.transcript, asked("What column to end?   Range 1 -    3", "1") +
                                         kPressReturn))
      << r.transcript;
}

// A series of fewer than 4 years (after its missing ends are dropped) is too short for the
// spline: it is left out with a console message and the run goes on (it once drew the spline's
// too-short code in two plots, then stopped with "Spline used for variance stabilization goes
// negative"). A run in which no series could be smoothed ends early (status 3).
TEST(CurvestabProgram, SeriesTooShortToSmoothAreLeftOutWithAMessage) {
  const std::string left_out =
      "\n *** series 3 (C): 3 years, too few to smooth (at least 4): left out ***\n";
  struct Case {
    const char* start;
    const char* end;
    std::string after_dialogue;
    int status;
  };
  const Case cases[] = {
      {"2", "3", left_out, 0},
      {"3", "3", left_out + "\n *** no series could be smoothed ***\n", 3},
  };
  for (const Case& c : cases) {
    Curvestab run;
    run.write_file("table.txt", table_text());
    const harness::RunResult r =
        run.answer({"table.txt", "4", "-999", "20", "30", "10", c.start, c.end, ""});
    EXPECT_EQ(r.exit_code, c.status) << c.start;
    EXPECT_EQ(r.transcript, dialogue(c.start, c.end) + c.after_dialogue + kPressReturn);
  }
}

}  // namespace
