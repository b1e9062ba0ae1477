// `snoop`: untabber's preview pager, five lines a page with a column ruler.
#include "untabber/snoop.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "tavik/input/blank.h"
#include "textio/io.h"

namespace untabber {

namespace {

constexpr std::size_t kLineLength = 200;  // characters read of each line
constexpr std::size_t kShown = 70;        // characters shown of each line
constexpr std::size_t kTabSearch = 90;    // columns searched for a TAB
constexpr int kPage = 5;                  // lines a page, and lines shown after "E"

void write_ruler() {
  textio::write(textio::kConsole,
                "(7X,'.........1.........2.........3.........4.....',"
                "'....5.........6.........7...')");
}

// The first 70 characters of a line, TABs shown as blanks once a TAB has been seen.
std::string shown_part(const textio::Text& line, bool tab_flag) {
  std::string s(line.sub(0, kShown - 1));
  if (tab_flag) std::replace(s.begin(), s.end(), '\t', ' ');
  return s;
}

void write_line(int number, const textio::Text& line, bool tab_flag) {
  textio::write(textio::kConsole, "(1X,I4,2X,A)", number, shown_part(line, tab_flag));
}

// A read with an end branch only: false at end of file, an error ends the run.
bool read_line(int unit, textio::Text& line) {
  const textio::IoResult r = textio::try_read(unit, "(A)", line);
  if (r.status == textio::IoStatus::End) return false;
  if (!r.ok()) textio::detail::fatal("READ", unit, r);
  return true;
}

bool is(const textio::Text& answer, char upper) {
  return answer[0] == upper || answer[0] == upper - 'A' + 'a';
}

void end_of_snoop(int unit, int count) {
  textio::rewind(unit);
  textio::write(textio::kConsole, "(/1X,'END-OF-SNOOP: ', I5,' lines read'/)", count);
}

}  // namespace

void snoop(int unit) {
  textio::rewind(unit);
  bool tab_flag = false;
  textio::Text line(kLineLength);
  textio::Text answer(1);
  std::array<textio::Text, kPage> last{textio::Text(kLineLength), textio::Text(kLineLength),
                                       textio::Text(kLineLength), textio::Text(kLineLength),
                                       textio::Text(kLineLength)};

  textio::write(textio::kConsole,
                "(/1X,'Snooping in the data file ','(first 70 characters/line):')");
  write_ruler();

  for (;;) {  // one preview pass
    int count = 0;
    tavik::blank(answer);
    while (read_line(unit, line)) {
      ++count;
      last[count % kPage] = line;
      if (!tab_flag && line.sub(0, kTabSearch - 1).find('\t') != std::string_view::npos) {
        tab_flag = true;
      }
      if (is(answer, 'E')) continue;  // reading on to the end without showing
      write_line(count, line, tab_flag);
      if (count % kPage != 0) continue;

      textio::write(textio::kConsole,
                    "(/1X,'More <RET>, read to End <E>, ','return to Main program <M> ',$)");
      textio::read_answer(answer);
      if (is(answer, 'M')) {
        end_of_snoop(unit, count);
        return;
      }
      if (!is(answer, 'E')) {
        write_ruler();
        tavik::blank(answer);
      }
    }

    if (is(answer, 'E')) {
      textio::write(textio::kConsole, "(/1X,'Last 5 lines in file (first 70 characters):')");
      write_ruler();
      for (int k = std::max(1, count - kPage + 1); k <= count; ++k) {
        write_line(k, last[k % kPage], tab_flag);
      }
    }
    end_of_snoop(unit, count);
    textio::write(textio::kConsole, "(1X,'More <RET> or return to Main program <M> ',$)");
    textio::read_answer(answer);
    if (is(answer, 'M')) return;
  }
}

}  // namespace untabber
