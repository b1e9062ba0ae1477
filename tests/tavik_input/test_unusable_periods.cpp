// Common periods a set cannot have: an empty one (series with no year in common) accepted, a
// new period longer than the set's year capacity, or a new period that no variable covers.
// Refused where typed (asked again) and ending a replay with a message (exit status 3), so that
// no such set reaches the run.
#include <gtest/gtest.h>

#include <string>

#include "climate_fixture.h"
#include "input_fixture.h"
#include "tavik/input/readit.h"
#include "test_treering_lines.h"

namespace tavik::test {
namespace {

class UnusablePeriods : public ClimateTest {};

TEST_F(UnusablePeriods, AcceptedEmptyCommonPeriodAskedAgainOrEndsReplay) {
  const std::string five_values = "   1.0   2.0   3.0   4.0   5.0\n";
  const struct {
    const char* what;
    std::string data;
    std::string input;       // "Y" to the empty common period, then "N" and a period of one series
    const char* okay_label;  // the answer line of the common period in the log
    const char* empty;       // the empty common period
    int first_year;
    int n_years;
  } cases[] = {
      {"series", five_values + five_values,
       "4\n0\n2\nN\n1900\n1904\n(5f6.1)\n1910\n1914\n(5f6.1)\nY\nN\n1911\n1913\n",
       " COMMON PERIOD OKAY:", "1910-1904", 1911, 3},
      {"tree rings",
       decade_series(true, "TREE01", 1901, ramp_ints(100, 5)) +
           decade_series(true, "TREE02", 1951, ramp_ints(200, 5)),
       "1\n0\ny\nN\n1952\n1954\n", " Common period okay:", "1951-1905", 1952, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("data.txt", c.data);
    const ClimateSet typed = read_set(c.input, false);
    ASSERT_FALSE(typed.outcome.stopped || typed.outcome.fatal) << typed.outcome.console;
    EXPECT_NE(typed.outcome.console.find(
                  "*** The series have no years in common: answer N and type a period ***"),
              std::string::npos)
        << typed.outcome.console;
    EXPECT_EQ(typed.record.first_year, c.first_year);
    EXPECT_EQ(typed.record.n_years, c.n_years);
    EXPECT_EQ(typed.record.n_vars, 1);
    // Only the answer taken is logged: the replay reads the same set.
    const ClimateSet replayed = read_set("", true);
    EXPECT_FALSE(replayed.outcome.stopped) << replayed.outcome.console;
    EXPECT_EQ(replayed.record.n_years, c.n_years);

    // An edited log that accepts the empty period ends the replay.
    expect_edited_log_ends_replay(c.okay_label, 38, "Y",
                                  "*** The series have no years in common: the common period " +
                                      std::string(c.empty) +
                                      " accepted in the answer log has no years ***");
  }
}

// A new period of 300 years for a set of at most 200: the reader took it and kept no series,
// and the run then ended on an internal error.
TEST_F(UnusablePeriods, NewPeriodLongerThanTheCapacityAskedAgainOrEndsReplay) {
  const struct {
    const char* what;
    std::string data;
    std::string input;  // a new period of 1901-2200 first, then 1901-1903
    const char* label;  // the answer line of the new last year in the log
  } cases[] = {
      {"series", "T\n   1.0   2.0   3.0   4.0   5.0\n",
       "4\n\n1\n1901\n1905\n(5f6.1)\nN\n1901\n2200\n1903\n", " NEW LAST YEAR:"},
      {"tree rings", decade_series(true, "TREE01", 1901, ramp_ints(100, 5)),
       "1\n\nN\n1901\n2200\n1903\n", " New last year:"},
      {"casewise", "T\n   1.0\n   2.0\n   3.0\n   4.0\n   5.0\n",
       "5\n\n1\n1\n5\n1901\n(f6.1)\nN\n1901\n2200\n1903\n", " New last year:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("data.txt", c.data);
    const ClimateSet typed = read_set(c.input, false);  // 200 years at most
    ASSERT_FALSE(typed.outcome.stopped || typed.outcome.fatal) << typed.outcome.console;
    EXPECT_NE(typed.outcome.console.find("*** A period may hold at most  200 years ***"),
              std::string::npos)
        << typed.outcome.console;
    EXPECT_EQ(typed.record.first_year, 1901);
    EXPECT_EQ(typed.record.n_years, 3);
    EXPECT_EQ(typed.record.n_vars, 1);

    expect_edited_log_ends_replay(
        c.label, 35, "2200",
        "*** Period 1901-2200 in the answer log holds more than  200 years ***");
  }
}

// A new period outside the years of the data (casewise cases 1901-1960 and a period of
// 1961-1970, or one from before 1901): the reader took it and kept no variable, without a
// word, and the run went on with an empty set.
TEST_F(UnusablePeriods, NewPeriodThatNoVariableCoversAskedAgainOrEndsReplay) {
  std::string cases = "T\n";
  for (int y = 1901; y <= 1960; ++y) cases += "   1.0   2.0\n";
  const std::string ten_values = "   1.0   2.0   3.0   4.0   5.0\n   6.0   7.0   8.0   9.0  10.0\n";
  const struct {
    const char* what;
    std::string data;
    std::string input;    // a period no variable covers, then "B" and 1911-1920
    const char* refused;  // that period
    const char* label;    // the answer line edited in the log, and the value put there
    const char* value;
    const char* edited;  // the period of the edited log
    int n_vars;          // variables of the 1911-1920 set
  } cases_[] = {
      {"casewise, after the cases", cases, "5\n\n1\n2\n60\n1901\n(2f6.1)\nN\n1961\n1970\nB\n",
       "1961-1970", " New last year:", "1970", "1911-1970", 2},
      {"casewise, from before the cases", cases, "5\n\n1\n2\n60\n1901\n(2f6.1)\nN\n1895\n1921\nB\n",
       "1895-1921", " New first year:", "1900", "1900-1920", 2},
      {"series", ten_values + ten_values,
       "4\n0\n2\nN\n1911\n1920\n(5f6.1)\n1916\n1925\n(5f6.1)\nN\n1905\n1925\nB\n", "1905-1925",
       " NEW LAST YEAR:", "1921", "1911-1921", 1},
      {"tree rings",
       decade_series(true, "TREE01", 1901, ramp_ints(100, 20)) +
           decade_series(true, "TREE02", 1911, ramp_ints(200, 5)),
       "1\n0\nN\n1915\n1925\nB\n", "1915-1925", " New last year:", "1921", "1911-1921", 1},
      {"climate", climate_dataset("A", 1, 1901, 1920) + climate_dataset("B", 2, 1931, 1950),
       "3\n0\n2\ny\n1\n00001\ny\n1915\n1935\n", "1915-1935", " Common last year", "1935",
       "1911-1935", 1},
  };
  for (const auto& c : cases_) {
    SCOPED_TRACE(c.what);
    write_file("data.txt", c.data);
    const ClimateSet typed = read_set(c.input + "1911\n1920\n", false);
    ASSERT_FALSE(typed.outcome.stopped || typed.outcome.fatal) << typed.outcome.console;
    EXPECT_NE(typed.outcome.console.find("*** No variable covers the whole period " +
                                         std::string(c.refused) + " ***"),
              std::string::npos)
        << typed.outcome.console;
    EXPECT_EQ(typed.record.first_year, 1911);
    EXPECT_EQ(typed.record.n_years, 10);
    EXPECT_EQ(typed.record.n_vars, c.n_vars);
    // The refused period leaves no line in the log: its replay reads the same set.
    const ClimateSet replayed = read_set("", true);
    EXPECT_FALSE(replayed.outcome.stopped) << replayed.outcome.console;
    EXPECT_EQ(replayed.record.n_vars, c.n_vars);

    expect_edited_log_ends_replay(c.label, 35, c.value,
                                  "*** No variable covers the whole period " +
                                      std::string(c.edited) + " in the answer log ***");
  }
}

}  // namespace
}  // namespace tavik::test
