// The console unit in-process: prompts and echo, answers, pauses, free-form console reads, end
// of console input, and run_program's handling of stops and fatal I/O errors.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "fatal_message.h"
#include "temp_folder.h"
#include "textio/io.h"

namespace {

using textio::kConsole;
using textio::Text;

class Console : public ::testing::Test {
 protected:
  void use(const std::string& script, bool echo = true) {
    in_.str(script);
    in_.clear();
    out_.str("");
    textio::set_console(in_, out_, echo);
  }
  void TearDown() override {
    textio::reset_units();
    textio::set_console(std::cin, std::cout, false);
  }
  std::string out() const { return out_.str(); }
  std::istringstream in_;
  std::ostringstream out_;
  textio_test::TempFolder tmp;
};

TEST_F(Console, AnswerAfterPromptIsEchoedWhenInputIsNotATerminal) {
  use("data.txt\n");
  textio::write(kConsole, "(/1x,'Enter your file name',t45,'==> ',$)");
  Text name(40);
  textio::read_answer(name);
  EXPECT_EQ(name, "data.txt");
  EXPECT_EQ(out(), "\n Enter your file name                       ==> data.txt\n");
}

TEST_F(Console, NoEchoOnATerminal) {
  use("y\n", false);
  textio::write(kConsole, "(' Go on? ',$)");
  Text a(1);
  textio::read_answer(a);
  EXPECT_EQ(a, "y");
  EXPECT_EQ(out(), " Go on? ");
}

TEST_F(Console, AnswersAreCutOrPaddedAndTidied) {
  use("abcdefgh\r\n\tx\n\n");
  Text a(4);
  textio::read_answer(a);
  EXPECT_EQ(a.view(), "abcd");
  Text b(12);
  textio::read_answer(b);
  EXPECT_EQ(b.view(), "        x   ");
  textio::read_answer(b);
  EXPECT_TRUE(b.is_blank());
}

// A run of carriage returns before the line feed (a CR LF script converted again) is part of
// the line end: not echoed, and not counted towards the bound of a line.
TEST_F(Console, ARunOfCarriageReturnsBeforeALineFeedIsPartOfTheLineEnd) {
  use("abc\r\r\nd\r\r\r\n");
  Text a(3);
  textio::read_answer(a);
  EXPECT_EQ(a.view(), "abc");
  textio::read_answer(a);
  EXPECT_EQ(a.view(), "d  ");
  EXPECT_EQ(out(), "abc\nd\n");
  use(std::string(10000000, 'y') + "\r\r\nz\n", false);
  textio::read_answer(a);
  EXPECT_EQ(a.view(), "yyy");
  textio::read_answer(a);
  EXPECT_EQ(a.view(), "z  ");
}

// An answer read for a text that it must fit: a longer one (trailing blanks and TABs aside) is
// refused with the message after the echoed line, and the text keeps what it held; one that
// fits is taken as read_answer takes it. TABs kept as they are (TABSIZE=0) once made "1950<TAB>"
// too long; a code in column 1 that the caller acts on was refused before it could act.
TEST_F(Console, AnswersLongerThanTheirTextAreRefusedWithTheAllowedLength) {
  const std::string long_path = "/" + std::string(50, 'p');
  const struct {
    std::string typed;
    std::size_t length;
    const char* codes;  // first-character codes the caller acts on
    bool fits;
    std::string taken;  // the text afterwards, trailing blanks aside
  } cases[] = {
      {"1950", 4, "", true, "1950"},
      {"1950    \t", 4, "", true, "1950"},  // trailing blanks and TABs do not count
      {"1950\t", 4, "", true, "1950"},
      {"", 4, "", true, ""},
      {"12345", 4, "", false, "keep"},
      {" 1950", 4, "", false, "keep"},  // a leading blank counts
      {"ab cd", 4, "", false, "keep"},
      {"data.txt", 40, "", true, "data.txt"},
      {long_path, 40, "/", true, long_path.substr(0, 40)},  // "/" acts, whatever follows
      {"/1801", 4, "/", true, "/180"},
      {"Back to 1950", 4, "/Bb", true, "Back"},
      {"/1801", 4, "Bb", false, "keep"},  // only the caller's codes
      {"x/1801", 4, "/", false, "keep"},  // in column 1 only
  };
  for (const char* tab_width : {"8", "0"}) {
    textio_test::ScopedEnv env("TABSIZE", tab_width);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string("TABSIZE=") + tab_width + ": " + c.typed);
      use(c.typed + "\n");
      Text answer(c.length, "keep");
      EXPECT_EQ(textio::read_fitting_answer(answer, c.codes), c.fits);
      EXPECT_EQ(answer.trimmed(), c.taken);
      const std::string message = c.fits ? ""
                                         : "\n *** The answer is too long: it may have at most " +
                                               std::to_string(c.length) + " characters ***\n";
      EXPECT_EQ(out(), c.typed + "\n" + message);
    }
  }
  use("");
  Text answer(4);
  EXPECT_THROW(textio::read_fitting_answer(answer), textio::FatalIoError);
}

TEST_F(Console, PauseShowsItsLineAndDiscardsOneLine) {
  use("anything\nnext\n");
  textio::pause(" <ret> to continue or / to stop");
  Text a(10);
  textio::read_answer(a);
  EXPECT_EQ(a, "next");
  EXPECT_EQ(out(), " <ret> to continue or / to stop\nanything\nnext\n");
}

TEST_F(Console, FormattedAndFreeFormConsoleReads) {
  use("  12\n3, 4\n\n5\n");
  std::int32_t n = 0;
  textio::read(kConsole, "(i4)", n);
  EXPECT_EQ(n, 12);
  std::int32_t v[3] = {0, 0, 0};
  textio::read_free(kConsole, std::span<std::int32_t>(v));
  EXPECT_EQ(v[0] + v[1] + v[2], 12);
  EXPECT_EQ(out(), "  12\n3, 4\n\n5\n");
}

TEST_F(Console, EndOfConsoleInputIsFatalEvenForGuardedReads) {
  Text a(10);
  std::int32_t n = 0;
  use("");
  EXPECT_THROW(textio::read_answer(a), textio::FatalIoError);
  use("");
  EXPECT_THROW(textio::pause("x"), textio::FatalIoError);
  use("");
  EXPECT_THROW(textio::try_read(kConsole, "(i4)", n), textio::FatalIoError);
  use("1\n");
  std::int32_t v[2];
  const std::string m = textio_test::fatal_message(
      [&] { (void)textio::try_read_free(kConsole, std::span<std::int32_t>(v)); });
  EXPECT_NE(m.find("READ on the console"), std::string::npos) << m;
  EXPECT_NE(m.find("end of console input"), std::string::npos) << m;
}

TEST_F(Console, ConsoleLineLongerThanTheBoundAfterTabExpansionIsFatal) {
  textio_test::ScopedEnv env("TABSIZE", "1000");
  use(std::string(10001, '\t') + "\n", false);  // the tab width is read by set_console
  Text a(10);
  const std::string m = textio_test::fatal_message([&] { textio::read_answer(a); });
  EXPECT_NE(m.find("READ on the console"), std::string::npos) << m;
  EXPECT_NE(m.find("longer than 10000000 characters with its TABs expanded"), std::string::npos)
      << m;
}

// Fault mended: a console that never ends a line (`tavik < /dev/zero`) grew the line read
// without end. The line is taken up to the bound only, and the read is fatal, with no echo.
TEST_F(Console, AConsoleThatNeverEndsALineIsReadNoFurtherThanTheBound) {
  // An endless stream of NUL characters, as /dev/zero gives; counts what it gives.
  struct Zeros : std::streambuf {
    std::size_t given = 0;
    char block[4096] = {};
    int_type underflow() override {
      given += sizeof block;
      setg(block, block, block + sizeof block);
      return 0;
    }
  } zeros;
  std::istream endless(&zeros);
  textio::set_console(endless, out_, true);
  Text a(10);
  const std::string m = textio_test::fatal_message([&] { textio::read_answer(a); });
  EXPECT_NE(m.find("READ on the console: the line is longer than 10000000 characters"),
            std::string::npos)
      << m;
  EXPECT_LT(zeros.given, 10010000u);
  EXPECT_EQ(out(), "");
}

TEST_F(Console, GuardedConsoleReadReportsAConversionError) {
  use("ab\n");
  std::int32_t n = 5;
  EXPECT_EQ(textio::try_read(kConsole, "(i4)", n).status, textio::IoStatus::Error);
}

TEST_F(Console, ConsoleWritesAndDollarRecords) {
  use("");
  textio::write(kConsole, "(1x,'n =',i3)", 7);
  textio::write(kConsole, "('>',$)");
  textio::write(kConsole, "('<')");
  EXPECT_EQ(out(), " n =  7\n><\n");
}

TEST_F(Console, RunProgramShowsStopTextAndFlushesUnits) {
  use("");
  std::string file = tmp.path("out.txt");
  int rc = textio::run_program("prog", {}, [&] {
    textio::open(18, file, textio::OpenStatus::Unknown);
    textio::write(18, "(a)", "written before the stop");
    textio::stop("Finished with non-prewhitened tavikOSX reconstructions");
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out(), "Finished with non-prewhitened tavikOSX reconstructions\n");
  EXPECT_EQ(tmp.read("out.txt"), "written before the stop\n");
  EXPECT_FALSE(textio::is_open(18));
}

TEST_F(Console, BlankStopTextShowsNothing) {
  use("");
  EXPECT_EQ(textio::run_program("prog", {}, [] { textio::stop(" "); }), 0);
  EXPECT_EQ(textio::run_program("prog", {}, [] { textio::stop(""); }), 0);
  EXPECT_EQ(textio::run_program("prog", {}, [] {}), 0);
  EXPECT_EQ(out(), "");
}

TEST_F(Console, RunProgramReportsFatalErrorOnItsOwnLineAndExitsNonZero) {
  use("");
  std::string file = tmp.path("out.txt");
  int rc = textio::run_program("prog", {}, [&] {
    textio::open(6, file, textio::OpenStatus::Unknown);
    textio::write(6, "(a)", "listing line");
    textio::write(kConsole, "(' Year ==> ',$)");
    Text a(4);
    textio::read_answer(a);
  });
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(out(), " Year ==> \n *** Fatal I/O error in READ on the console: end of console input\n");
  EXPECT_EQ(tmp.read("out.txt"), "listing line\n");
}

TEST_F(Console, PressReturnAtTheEndToleratesEndOfInput) {
  textio::RunOptions options;
  options.press_return_at_end = true;
  use("");
  EXPECT_EQ(textio::run_program("prog", options, [] { textio::stop("Done"); }), 0);
  EXPECT_EQ(out(), "Done\nPress RETURN to quit the program.\n");
  use("\n");
  EXPECT_EQ(textio::run_program("prog", options, [] {}), 0);
  EXPECT_EQ(out(), "Press RETURN to quit the program.\n\n");
}

}  // namespace
