// The readers' side of the dialogue: prompts and typed answers, answer lines and their replay.
#pragma once

#include <string_view>

#include "textio/io.h"

namespace tavik::ask {

inline constexpr int kOldLogUnit = 10;  // old answer log (replay)
inline constexpr int kNewLogUnit = 11;  // new answer log (interactive)

inline bool is_replay(char replay_flag) { return replay_flag == 'Y' || replay_flag == 'y'; }

// Blanks `answer`, writes the prompt (a format without values) and reads the typed line.
inline void prompt(std::string_view prompt_fmt, textio::Text& answer) {
  answer.fill_blank();
  textio::write(textio::kConsole, prompt_fmt);
  textio::read_answer(answer);
}

inline bool first_is(const textio::Text& answer, char a, char b = 0) {
  return answer.size() > 0 && (answer[0] == a || (b != 0 && answer[0] == b));
}

// One answer line (or log heading line) of the new answer log.
template <class... A>
void log_line(std::string_view fmt, const A&... a) {
  textio::write(kNewLogUnit, fmt, a...);
}

// The next line of the old answer log under its replay format; no error or end branch.
template <class... A>
void replay_line(std::string_view fmt, A&&... a) {
  textio::read(kOldLogUnit, fmt, std::forward<A>(a)...);
}

}  // namespace tavik::ask
