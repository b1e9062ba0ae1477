// Helpers of the curvestab and curvefilt program tests: a sandbox holding a copy of the
// program (it works in its own folder), runs without a display (the null plot device), and
// the console texts the checks compare with.
#pragma once

#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace smoothing_test {

class Session : public harness::Sandbox {
 public:
  explicit Session(const char* program) : harness::Sandbox(program, harness::CopyProgram::Yes) {}
  harness::RunResult answer(std::initializer_list<std::string_view> lines) const {
    std::string script;
    for (std::string_view l : lines) {
      script += l;
      script += '\n';
    }
    return run(script, std::chrono::seconds(20), {{"DISPLAY", ""}});
  }
};

// A prompt line with its echoed answer: the question from column 2, "==> " from column 45.
inline std::string asked(std::string_view question, std::string_view answer) {
  std::string s = " " + std::string(question);
  s.resize(44, ' ');
  return s + "==> " + std::string(answer) + "\n";
}

inline const std::string kPressReturn = "Press RETURN to quit the program.\n\n";

inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The lines of a text.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace smoothing_test
