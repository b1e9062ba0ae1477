// Console answers that must fit the text they are read into: a longer answer is refused with a
// message instead of being cut, so that the question is asked again.
#include <cstdint>

#include "textio/capture.h"
#include "textio/console.h"
#include "textio/io.h"

namespace textio {

std::size_t text_length(std::string_view line) {
  const std::size_t e = line.find_last_not_of(' ');
  return e == std::string_view::npos ? 0 : e + 1;
}

bool read_fitting_answer(Text& answer) {
  detail::refuse_while_captured("a console read");
  std::string_view record;
  if (!detail::console().next(record)) {
    detail::fatal("READ", kConsole, IoResult{IoStatus::End, "end of console input"});
  }
  if (text_length(record) > answer.size()) {
    write(kConsole, "(/1x,'*** The answer is too long: it may have at most ',i0,' characters ***')",
          static_cast<std::int32_t>(answer.size()));
    return false;
  }
  answer = record;
  return true;
}

void ask_fitting(std::string_view prompt, Text& answer) {
  do {
    write(kConsole, prompt);
  } while (!read_fitting_answer(answer));
}

}  // namespace textio
