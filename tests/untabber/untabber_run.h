// Helpers of the untabber program tests: a sandbox holding a copy of the program, answer
// scripts, and the fixed console texts the checks compare with.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "harness.h"

namespace untabber_test {

// A sandbox with its own copy of untabber (the program works in its own folder).
class Session : public harness::Sandbox {
 public:
  Session() : harness::Sandbox(UNTABBER_PATH, harness::CopyProgram::Yes) {}
  harness::RunResult answer(std::initializer_list<std::string_view> lines) const {
    std::string script;
    for (std::string_view l : lines) {
      script += l;
      script += '\n';
    }
    return run(script, std::chrono::seconds(20));
  }
};

// A prompt line: the question from column 2, "==> " from column 45, no line end.
inline std::string prompt(std::string_view question) {
  std::string s = " " + std::string(question);
  s.resize(44, ' ');
  return s + "==> ";
}

// A prompt line as the transcript shows it: the console echoes the typed answer.
inline std::string asked(std::string_view question, std::string_view answer) {
  return prompt(question) + std::string(answer) + "\n";
}

inline const std::string kRuler =
    "       .........1.........2.........3.........4.........5.........6.........7...\n";
// The pager's two prompts with the typed answer.
inline std::string page_prompt(std::string_view answer) {
  return "\n More <RET>, read to End <E>, return to Main program <M> " + std::string(answer) + "\n";
}
inline std::string end_prompt(std::string_view answer) {
  return " More <RET> or return to Main program <M> " + std::string(answer) + "\n";
}
inline const std::string kPressReturn = "Press RETURN to quit the program.";

// A preview line: number (I4 after one blank), two blanks, the first 70 characters.
inline std::string preview_line(int number, std::string_view text) {
  std::string n = std::to_string(number);
  std::string s = " " + std::string(4 - n.size(), ' ') + n + "  " + std::string(text);
  s.resize(77, ' ');
  return s + "\n";
}

inline std::string end_of_snoop(int count) {
  std::string n = std::to_string(count);
  return "\n END-OF-SNOOP: " + std::string(5 - n.size(), ' ') + n + " lines read\n\n";
}

// A two-column table of n rows: line i is "i 10i".
inline std::string numbered_lines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += std::to_string(i) + " " + std::to_string(10 * i) + "\n";
  return s;
}

inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

inline int count_of(std::string_view text, std::string_view part) {
  int n = 0;
  for (std::size_t p = text.find(part); p != std::string_view::npos;
       p = text.find(part, p + part.size())) {
    ++n;
  }
  return n;
}

}  // namespace untabber_test
