// readit's data-kind menu: answers asked again, "/", and replayed kinds.
#include <gtest/gtest.h>

#include <string>

#include "input_fixture.h"
#include "tavik/input/readit.h"

namespace tavik::test {
namespace {

// These tests drive the opening question of readit, which picks the kind of data, once with typed
// answers and once with a log replayed from an earlier run. Each test writes its data file, and
// for a replay the log too, before it calls read_set, then judges the returned outcome and the
// record kept in the fixture. The matrices live only for one call, so the record is all that can
// be checked of what was read.
class ReaditMenu : public InputTest {
 protected:
  Outcome read_set(const std::string& input, bool replay, const std::string& old_log = "log.txt") {
    Matrix<float> x;
    Matrix<float> work;
    Matrix<float> coords;
    record_ = VariableSetRecord{};
    // The year 1234 is a marker: a test that still finds it after the run knows that readit left
    // the record alone.
    record_.first_year = 1234;
    return run(
        input, replay,
        [&] { readit(x, work, record_, 'c', 200, 3301, kDataUnit, 6, replay ? 'Y' : 'N', coords); },
        old_log);
  }
  static int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
  VariableSetRecord record_;
};

TEST_F(ReaditMenu, AnswersOutsideTheMenuAskAgain) {
  write_file("data.txt", "");
  // Each answer is followed by "/", which ends the run, so the menu appears twice: once at the
  // start and once after the refused answer. " 4" is refused for its leading blank, although 4 is
  // a kind.
  for (const char* bad : {"", "0", "6", "9", "x", " 4"}) {
    const Outcome o = read_set(std::string(bad) + "\n/\n", false);
    EXPECT_TRUE(o.stopped) << bad;
    EXPECT_EQ(o.stop_text, " ") << bad;
    EXPECT_EQ(count_of(o.console, "The data format options are:"), 2) << bad;
    EXPECT_EQ(count_of(o.console, "Data stored casewise     (5)"), 2) << bad;
    EXPECT_EQ(o.console.find("***"), std::string::npos) << bad;
  }
}

// Replay takes the code from columns 35-38 whatever the label says: a 3 under the label of
// data stored by series reads monthly climate data.
TEST_F(ReaditMenu, ReplayedKindIsTakenFromItsColumns) {
  write_file("data.txt", "Station\n1901  1.0  2.0  3.0  4.0  5.0  6.0  7.0  8.0  9.0 10.0 11.0 12.0\n");
  // The mask 00001 selects only the fifth month, so one dataset yields a single variable.
  write_file("old.txt", at(" Sequential data option:", 35, "   3") + "\n" +
                            at(" No climate coordinates data:", 38, "0") + "\n" +
                            at(" Climate coordinates format:", 35, "None") + "\n" +
                            at(" Number of climate datasets", 35, "   1") + "\n" +
                            at(" Same format & climate mask", 38, "y") + "\n" +
                            at(" Climate format option:", 38, "1") + "\n" +
                            at(" Selected data format:", 35, "(i4/i5,12f5.1)") + "\n" +
                            " Climate mask:\n JFMAMJJASOND\n 00001\n" +
                            at(" Change common interval", 38, "N") + "\n" +
                            at(" Common first year", 35, "1901") + "\n" +
                            at(" Common last year", 35, "1901") + "\n");
  const Outcome o = read_set("", true, "old.txt");
  EXPECT_FALSE(o.stopped) << o.console;
  EXPECT_FALSE(o.fatal) << o.fatal_message;
  EXPECT_EQ(record_.data_kind, 3);
  EXPECT_EQ(record_.n_vars, 1);
  EXPECT_EQ(o.console.find("The data format options are:"), std::string::npos);
}

// An edited log with a kind outside 1 to 5 ends the run with a message instead of returning a
// record that nothing filled; no further log line is read.
TEST_F(ReaditMenu, ReplayedDataKindOutsideMenuEndsRun) {
  write_file("data.txt", "");
  // The second line would fail to convert if it were read, so a run that stops without a fatal
  // error has not gone past the kind.
  write_file("old.txt", at(" Climate data option:", 35, "   7") + "\n" + "not a number\n");
  const Outcome o = read_set("", true, "old.txt");
  EXPECT_TRUE(o.stopped);
  EXPECT_FALSE(o.fatal);
  const std::string message = "*** Data kind    7 in the answer log is not 1 to 5 ***";
  EXPECT_NE(o.console.find(message), std::string::npos) << o.console;
  EXPECT_NE(read_file("listing_replay.txt").find(message), std::string::npos);
  EXPECT_EQ(record_.first_year, 1234);
}

TEST_F(ReaditMenu, ReplayLineThatDoesNotConvertIsFatal) {
  write_file("data.txt", "");
  write_file("old.txt", at(" Sequential data option:", 35, "four") + "\n");
  const Outcome o = read_set("", true, "old.txt");
  EXPECT_TRUE(o.fatal);
  // An empty log has no line to give the kind, and that is fatal as well, not a plain stop.
  write_file("empty.txt", "");
  EXPECT_TRUE(read_set("", true, "empty.txt").fatal);
}

}  // namespace
}  // namespace tavik::test
