// snoop, tavik's data preview: the lines shown, the lines skipped, and the preview offered by
// the casewise reader at "H".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "casewise_fixture.h"
#include "tavik/input/snoop.h"

namespace tavik::test {
namespace {

std::string numbered_lines(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "line " + std::to_string(i) + "\n";
  return out;
}

// A shown line: a blank and the line's first 80 characters.
std::string shown(const std::string& line) {
  return " " + line + std::string(80 - line.size(), ' ');
}

const std::string kRuler =
    " .........1.........2.........3.........4.........5.........6.........7.........8";

class Snoop : public ReaditCasewise {
 protected:
  // Runs the preview with `answers` on the console; `next` gets the line read after it.
  Outcome preview(const std::string& answers, std::string* next = nullptr, int times = 1) {
    return run(answers, false, [&] {
      for (int i = 0; i < times; ++i) snoop(kDataUnit);
      if (next != nullptr) {
        textio::Text line(80);
        textio::read(kDataUnit, "(a)", line);
        *next = std::string(line.trimmed());
      }
    });
  }
};

// The lines shown: k = 5, or half the count when the file has fewer than 10 lines; the two
// blocks around a separator of forty "- ", each line at most once.
TEST_F(Snoop, FirstAndLastLines) {
  const struct {
    int count;
    int k;
    std::vector<int> first, last;
  } cases[] = {
      {8, 4, {1, 2, 3, 4}, {5, 6, 7, 8}},
      {11, 5, {1, 2, 3, 4, 5}, {7, 8, 9, 10, 11}},
      {25, 5, {1, 2, 3, 4, 5}, {21, 22, 23, 24, 25}},
      {3, 1, {1}, {3}},
      {1, 0, {}, {}},
  };
  for (const auto& c : cases) {
    write_file("data.txt", numbered_lines(c.count));
    const Outcome o = preview("\n");
    ASSERT_FALSE(o.stopped || o.fatal) << o.console;
    char head[160];
    std::snprintf(head, sizeof head,
                  "\n Snooping in the data file:\n Number of records in the file: %4d\n"
                  " First and last %d lines from the file:\n",
                  c.count, c.k);
    std::string expected = head + kRuler + "\n";
    for (int i : c.first) expected += shown("line " + std::to_string(i)) + "\n";
    expected += " " + std::string(40 * 2, ' ') + "\n";
    for (std::size_t p = 1; p < 81; p += 2) expected[expected.size() - 81 + p - 1] = '-';
    for (int i : c.last) expected += shown("line " + std::to_string(i)) + "\n";
    expected += "\n Skip how many lines (Max = 9)              ==> ";
    EXPECT_EQ(o.console, expected) << c.count;
  }
}

// An empty file shows the ruler alone; lines longer than 80 characters are cut.
TEST_F(Snoop, EmptyFileAndLongLines) {
  write_file("data.txt", "");
  Outcome o = preview("\n");
  EXPECT_NE(o.console.find("file:    0\n First and last 0 lines from the file:\n" + kRuler +
                           "\n\n Skip how many"),
            std::string::npos)
      << o.console;
  write_file("data.txt", std::string(79, 'a') + "bcd\nshort\n");
  o = preview("\n");
  EXPECT_NE(o.console.find("\n " + std::string(79, 'a') + "b\n"), std::string::npos);
}

// The skip answer: a blank or "0" skips nothing, a digit that many lines ("12" is "1"); other
// answers ask again; the file is rewound before every preview.
TEST_F(Snoop, LinesSkipped) {
  write_file("data.txt", numbered_lines(12));
  const struct {
    const char* answers;
    int times;
    const char* next;
    int asked;
  } cases[] = {{"\n", 1, "line 1", 1},    {"0\n", 1, "line 1", 1},  {"3\n", 1, "line 4", 1},
               {"12\n", 1, "line 2", 1},  {"9\n", 1, "line 10", 1}, {"x\n-\n2\n", 1, "line 3", 3},
               {"4\n2\n", 2, "line 3", 2}};
  for (const auto& c : cases) {
    std::string next;
    const Outcome o = preview(c.answers, &next, c.times);
    ASSERT_FALSE(o.stopped || o.fatal) << c.answers << o.console;
    EXPECT_EQ(next, c.next) << c.answers;
    int asked = 0;
    for (std::size_t p = o.console.find("Skip how many"); p != std::string::npos;
         p = o.console.find("Skip how many", p + 1))
      ++asked;
    EXPECT_EQ(asked, c.asked) << c.answers;
  }
}

// "/" ends the run; skipping more lines than the file has is a fatal I/O error.
TEST_F(Snoop, SlashAndSkippingPastTheEnd) {
  write_file("data.txt", numbered_lines(3));
  Outcome o = preview("/\n");
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stop_text, " ");
  o = preview("5\n");
  EXPECT_TRUE(o.fatal);
}

// "H" at the three questions that offer it (also at "How many variables", which does not say
// so) shows the preview and asks again; the lines skipped in the last preview are not read.
// Their number follows the format on its answer line, and the replay skips them too.
TEST_F(Snoop, OfferedByTheCasewiseReader) {
  write_file("data.txt", "junk line\nTitle\n" + case_lines(3, 2));
  const SetResult r = round_trip("5\n\n1\nh\n4\n2\nH\n0\n3\n1960\nH\n1\n(2f6.1)\n\n");
  int previews = 0;
  for (std::size_t p = r.outcome.console.find("Snooping in the data file:"); p != std::string::npos;
       p = r.outcome.console.find("Snooping in the data file:", p + 1))
    ++previews;
  EXPECT_EQ(previews, 3);
  EXPECT_EQ(r.label(0), "Title");
  EXPECT_EQ(r.column(0), case_values(1, 3, 0));
  EXPECT_EQ(r.record.first_year, 1960);
  const std::vector<std::string> log = lines_of(read_file("log.txt"));
  ASSERT_EQ(log.size(), 9u);
  std::string format_line = at(" Data format:", 35, "(2f6.1)");
  format_line.resize(74, ' ');
  EXPECT_EQ(log[7], format_line + "  Lines skipped: 1");
}

// The replay of a run that skipped lines in the preview skips the same lines (here the first
// skipped line would otherwise be the title and the real title a second unreadable line). A
// log without the skip on its format line (none was made, or an older log) reads the file from
// its first line, as before.
TEST_F(Snoop, ReplaySkipsTheSameLines) {
  write_file("data.txt", "junk line\nTitle\n" + case_lines(3, 2));
  const SetResult r = round_trip("5\n\n1\n2\n3\n\nH\n1\n(2f6.1)\n\n");
  EXPECT_EQ(r.label(0), "Title");
  EXPECT_EQ(r.column(1), case_values(1, 3, 1));

  std::string log = read_file("log.txt");
  const std::string skip = "  Lines skipped: 1";
  ASSERT_NE(log.find(skip), std::string::npos);
  write_file("old.txt", log.replace(log.find(skip), skip.size(), ""));
  const SetResult old = read_set("", true, {}, 200, 3301, "old.txt");
  EXPECT_TRUE(old.outcome.stopped);
  EXPECT_NE(old.outcome.console.find("*** Read format error in case   1 ***"), std::string::npos);
  EXPECT_EQ(old.outcome.console.find("Snooping"), std::string::npos);
}

}  // namespace
}  // namespace tavik::test
