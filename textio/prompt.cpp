// Prompt lines: the question, then "==> " at column 45 with the answer typed on the same line.
#include "textio/io.h"

namespace textio {

void prompt_line(std::string_view question, bool empty_line_first, PromptIndent indent) {
  const bool follow_up = indent == PromptIndent::FollowUp;
  if (empty_line_first) {
    write(kConsole, follow_up ? "(/t5,a,t45,'==> ',$)" : "(/1x,a,t45,'==> ',$)", question);
  } else {
    write(kConsole, follow_up ? "(t5,a,t45,'==> ',$)" : "(1x,a,t45,'==> ',$)", question);
  }
}

void ask(std::string_view question, Text& answer, bool empty_line_first, PromptIndent indent) {
  prompt_line(question, empty_line_first, indent);
  read_answer(answer);
}

void ask_fitting(std::string_view prompt, Text& answer, std::string_view codes) {
  do {
    write(kConsole, prompt);
  } while (!read_fitting_answer(answer, codes));
}

}  // namespace textio
