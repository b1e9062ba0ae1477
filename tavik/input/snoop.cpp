// snoop: tavik's data preview and the skipping of leading lines of a data file.
#include "tavik/input/snoop.h"

#include "tavik/driver/dialogue.h"
#include "textio/io.h"

namespace tavik {
namespace {

using textio::kConsole;
using textio::Text;

// Lines shown at each end of a file of at least 10 lines.
constexpr int kShownLines = 5;
// Characters of a line that the preview shows.
constexpr std::size_t kShownWidth = 80;

int count_records(int data_unit) {
  textio::rewind(data_unit);
  Text line(kShownWidth);
  int count = 0;
  while (textio::try_read(data_unit, "(A)", line).status != textio::IoStatus::End) ++count;
  return count;
}

// The number of lines to skip: a blank or "0" skips nothing, a digit that many lines; any
// other answer asks again.
int lines_to_skip() {
  const Question q{
      .prompt = "(/1x,'Skip how many lines (Max = 9)',t45,'==> ',$)", .buffer = 1, .offers = kStop};
  Text answer(1);
  for (;;) {
    ask_console(q, answer);
    const char c = answer[0];
    if (c == ' ') return 0;
    if (c >= '0' && c <= '9') return c - '0';
  }
}

}  // namespace

void skip_lines(int data_unit, int n) {
  textio::rewind(data_unit);
  Text line(1);
  for (int i = 0; i < n; ++i) textio::read(data_unit, "(A)", line);
}

int snoop(int data_unit) {
  const int count = count_records(data_unit);
  textio::write(kConsole, "(/1x,'Snooping in the data file:')");
  textio::write(kConsole, "(1X,'Number of records in the file: ',I4)", count);
  const int k = count < 2 * kShownLines ? count / 2 : kShownLines;

  textio::rewind(data_unit);
  textio::write(kConsole, "(1X,'First and last ',I1,' lines from the file:')", k);
  textio::write(kConsole,
                "(1X,'.........1.........2.........3.........4.....',"
                "'....5.........6.........7.........8')");
  // Lines 1 to k, the separator when more lines follow, then the last k lines; each line at
  // most once (the two blocks never overlap, as k is at most half the count).
  Text line(kShownWidth);
  for (int i = 1; i <= count; ++i) {
    textio::read(data_unit, "(A)", line);
    if (i == k + 1) textio::write(kConsole, "(1X,40('- '))");
    if (i <= k || i > count - k) textio::write(kConsole, "(1X,A)", line);
  }

  textio::rewind(data_unit);
  const int skip = lines_to_skip();
  skip_lines(data_unit, skip);
  return skip;
}

}  // namespace tavik
