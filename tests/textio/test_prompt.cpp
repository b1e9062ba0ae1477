// Prompt lines: column 2 or 5 for the question, "==> " at column 45, no line end.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "textio/io.h"

namespace {

struct PromptCase {
  const char* question;
  bool empty_line_first;
  textio::PromptIndent indent;
  const char* expected;  // console text, ';' marks its end
};

TEST(PromptLine, PutsQuestionAndArrowInTheirColumns) {
  const PromptCase cases[] = {
      {"File name (/ to exit)", false, textio::PromptIndent::Question,
       " File name (/ to exit)                      ==> ;"},
      {"First year", true, textio::PromptIndent::FollowUp,
       "\n    First year                              ==> ;"},
      // A question reaching past column 44 is overwritten from column 45 (tab back).
      {"A question that is far too long for the prompt field here", false,
       textio::PromptIndent::Question,
       " A question that is far too long for the pro==> field here;"},
  };
  for (const auto& c : cases) {
    std::istringstream in;
    std::ostringstream out;
    textio::set_console(in, out, false);
    textio::prompt_line(c.question, c.empty_line_first, c.indent);
    textio::reset_units();
    // The streams above end with this loop pass: the console must not keep pointing at them.
    textio::set_console(std::cin, std::cout, false);
    EXPECT_EQ(out.str() + ";", c.expected) << c.question;
  }
}

TEST(PromptLine, AskReadsTheAnswerOnTheSameLine) {
  std::istringstream in("Y\n");
  std::ostringstream out;
  textio::set_console(in, out, true);
  textio::Text answer(1);
  textio::ask("Is there a title line? Y/N", answer, true);
  textio::reset_units();
  textio::set_console(std::cin, std::cout, false);
  EXPECT_EQ(answer, "Y");
  EXPECT_EQ(out.str(), "\n Is there a title line? Y/N                 ==> Y\n");
}

}  // namespace
