// Answers the readers refuse, typed or read back from an edited answer log: a last year before
// the first year (series years, the typed common period of the tree-ring, series, casewise and
// climate readers) and a replayed number of series of 0. Typed, the question is asked again;
// replayed, the run ends with a message (exit status 3) before any such set reaches the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "climate_fixture.h"
#include "input_fixture.h"
#include "tavik/input/readit.h"
#include "test_treering_lines.h"

namespace tavik::test {
namespace {

std::string f61_lines(int first_value, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    char field[16];
    std::snprintf(field, sizeof field, "%6.1f", static_cast<float>(first_value + i));
    out += field;
    if (i % 5 == 4 || i + 1 == n) out += "\n";
  }
  return out;
}

class RefusedAnswers : public ClimateTest {};

TEST_F(RefusedAnswers, LastYearBeforeFirstYearAskedAgainOrEndsReplay) {
  const struct {
    const char* what;
    std::string data;
    std::string input;  // the reversed year typed first (a blank is 0), then a good one
    const char* label;  // the answer line of that year in the log
    int first_year;     // the set's first year and number of years once a good year is typed
    int n_years;
  } cases[] = {
      {"series, last year", "T\n" + f61_lines(1, 5), "4\n\n1\n1901\n1900\n1905\n(5f6.1)\n\n",
       " Last year:", 1901, 5},
      {"series, blank last year", "T\n" + f61_lines(1, 5), "4\n\n1\n1901\n\n1905\n(5f6.1)\n\n",
       " Last year:", 1901, 5},
      {"series, new period", "T\n" + f61_lines(1, 5),
       "4\n\n1\n1901\n1905\n(5f6.1)\nN\n1903\n1902\n1904\n", " NEW LAST YEAR:", 1903, 2},
      {"tree rings, new period", decade_series(true, "TREE01", 1901, ramp_ints(100, 5)),
       "1\n\nN\n1903\n\n1905\n", " New last year:", 1903, 3},
      {"casewise, new period", "T\n   1.0\n   2.0\n   3.0\n   4.0\n   5.0\n",
       "5\n\n1\n1\n5\n1901\n(f6.1)\nN\n1903\n1902\n1904\n", " New last year:", 1903, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("data.txt", c.data);
    const ClimateSet typed = read_set(c.input, false);
    ASSERT_FALSE(typed.outcome.stopped || typed.outcome.fatal) << typed.outcome.console;
    EXPECT_NE(typed.outcome.console.find("*** Last year must not be before the first year ***"),
              std::string::npos);
    EXPECT_EQ(typed.record.first_year, c.first_year);
    EXPECT_EQ(typed.record.n_years, c.n_years);
    // The refused year leaves no line in the log: its replay reads the same set.
    const ClimateSet replayed = read_set("", true);
    EXPECT_FALSE(replayed.outcome.stopped);
    EXPECT_EQ(replayed.record.n_years, c.n_years);

    const std::string first = std::to_string(c.first_year);
    const std::string before = std::to_string(c.first_year - 1);
    expect_edited_log_ends_replay(c.label, 35, before,
                                  "*** Last year " + before +
                                      " in the answer log is before the first year " + first +
                                      " ***");
  }
}

// Climate: a typed interval is asked within the coverage (new last year not before the new
// first year); a logged changed interval that is reversed ends the replay, while a log that
// kept a reversed common interval (datasets that do not overlap) replays as it ran.
TEST_F(RefusedAnswers, ClimateIntervalFromTheLog) {
  write_file("data.txt", climate_dataset("Station", 1, 1901, 1910));
  ClimateSet a = read_set("3\n0\n1\n1\n1\nY\n1905\n1903\n1906\n", false);
  ASSERT_FALSE(a.outcome.stopped || a.outcome.fatal) << a.outcome.console;
  EXPECT_EQ(a.record.first_year, 1905);
  EXPECT_EQ(a.record.n_years, 2);
  write_file("edited.txt", with_logged(read_file("log.txt"), " Common last year", 35, "1904"));
  ClimateSet r = read_set("", true, 200, 3301, "edited.txt");
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_EQ(r.outcome.stop_kind, textio::StopKind::Failed);
  EXPECT_NE(r.outcome.console.find(
                "*** Last year 1904 in the answer log is before the first year 1905 ***"),
            std::string::npos)
      << r.outcome.console;

  write_file("data.txt",
             climate_dataset("Early", 1, 1901, 1905) + climate_dataset("Late", 2, 1911, 1915));
  a = read_set("3\n0\n2\ny\n1\n1\n\n", false);
  EXPECT_TRUE(a.outcome.stopped);
  r = read_set("", true);
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_EQ(r.outcome.console.find("in the answer log"), std::string::npos) << r.outcome.console;
  EXPECT_NE(r.outcome.console.find(at(" Number of datasets retained:", 43, "  0")),
            std::string::npos);
}

// The question refuses a count of 0 or less; an edited log that holds one is refused too.
TEST_F(RefusedAnswers, ReplayedNumberOfSeriesZero) {
  write_file("data.txt", "T\n" + f61_lines(1, 5));
  const std::string head = at(" Sequential data option:", 35, "   4") + "\n" +
                           at(" No series coordinates data:", 38, "0") + "\n" +
                           at(" Series coordinates format:", 35, "None") + "\n";
  for (const char* count : {"    0", "   -2"}) {
    write_file("zero.txt", head + at(" Number of series:", 35, count) + "\n" +
                               at(" COMMON PERIOD OKAY:", 38, "Y") + "\n");
    const ClimateSet r = read_set("", true, 200, 3301, "zero.txt");
    EXPECT_TRUE(r.outcome.stopped) << count;
    EXPECT_EQ(r.outcome.stop_kind, textio::StopKind::Failed);
    EXPECT_NE(r.outcome.console.find("*** Number of series in the answer log must be >0 ***"),
              std::string::npos)
        << r.outcome.console;
    EXPECT_NE(read_file(listing_name(true))
                  .find("         *** Number of series in the answer log must be >0 ***"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace tavik::test
