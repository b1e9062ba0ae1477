// Tests of the dialogue kit: asking, converting, asking again, replaying and logging.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "listing_text.h"
#include "tavik/driver/dialogue.h"
#include "textio/io.h"

namespace {

namespace fs = std::filesystem;
using tavik::Dialogue;
using tavik::LogGroup;
using tavik::Question;
using textio::Text;

// A console with scripted input, and the answer logs as files of a fresh folder.
class DialogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tavik_dialogue_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    textio::reset_units();
    // The console must not keep pointing at this fixture's streams once it is destroyed.
    textio::set_console(std::cin, std::cout, false);
    fs::remove_all(dir_);
  }

  // Console input for the test.
  void type(const std::string& lines) {
    in_.str(lines);
    in_.clear();
    out_.str("");
    textio::set_console(in_, out_, false);
  }
  std::string console() const { return out_.str(); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Interactive mode: the new log on unit 11.
  void open_new_log() {
    textio::open(tavik::kNewLogUnit, path("new_log.txt"), textio::OpenStatus::Unknown);
  }
  std::string new_log() {
    textio::close(tavik::kNewLogUnit);
    std::ifstream f(path("new_log.txt"), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Replay mode: `contents` as the old log on unit 10.
  void old_log(const std::string& contents) {
    std::ofstream(path("old_log.txt"), std::ios::binary) << contents;
    textio::open(tavik::kOldLogUnit, path("old_log.txt"), textio::OpenStatus::Old);
  }

  fs::path dir_;
  std::istringstream in_;
  std::ostringstream out_;
};

// An old-log line: `label`, blanks to column col - 1, then `value`.
using listing_text::at;

// A prompt line as the console shows it: the text, blanks to column 44, "==> " at column 45.
std::string prompt_line(std::string text) {
  text.resize(44, ' ');
  return text + "==> ";
}

const Question kYesNo{.prompt = "(/1x,'Prewhiten the predictors? Y/N',t45,'==> ',$)",
                      .replay = "(t38,a)"};
const Question kYear{.prompt = "(t5,'First year',t45,'==> ',$)",
                     .replay = "(t35,i4)",
                     .buffer = 4,
                     .offers = tavik::kStop | tavik::kBack};

TEST_F(DialogueTest, OneCharacterAnswerIsTheFirstCharacterTyped) {
  Dialogue dlg('N');
  // The answer is typed after the prompt on the same line; the rest of the line is dropped.
  type("yes please\n");
  auto a = dlg.ask_char(kYesNo);
  EXPECT_FALSE(a.back());
  EXPECT_EQ(a.value.view(), "y");
  EXPECT_EQ(console(), "\n" + prompt_line(" Prewhiten the predictors? Y/N"));
  // An empty line and a leading blank both give a blank answer.
  type("\n");
  EXPECT_EQ(dlg.ask_char(kYesNo).value.view(), " ");
  type(" y\n");
  EXPECT_EQ(dlg.ask_char(kYesNo).value.view(), " ");
}

TEST_F(DialogueTest, FirstCharacterTestsOnlyWhereOffered) {
  Dialogue dlg('n');
  // "/" ends the run with a blank stop text.
  type("/ anything\n");
  try {
    dlg.ask_char(kYesNo);
    FAIL() << "no program stop";
  } catch (const textio::ProgramStop& s) {
    EXPECT_EQ(s.text, " ");
  }
  // "B" and "b" go back where offered, and are ordinary answers elsewhere.
  for (const char* typed : {"B\n", "b\n", "Back\n"}) {
    type(typed);
    EXPECT_TRUE(dlg.ask_int(kYear, "(i4)").back()) << typed;
  }
  type("B\n");
  EXPECT_EQ(dlg.ask_char(kYesNo).value.view(), "B");
  // Not offered: "/" is an ordinary answer (a file name).
  const Question name{.prompt = "(/1x,'File name',t45,'==> ',$)",
                      .replay = "(t35,a)",
                      .buffer = 40,
                      .offers = tavik::kNone};
  type("/tmp/x\n");
  EXPECT_EQ(dlg.ask_text(name).value.trimmed(), "/tmp/x");
}

TEST_F(DialogueTest, HelpShowsItsTextAndAsksTheSameQuestionAgain) {
  Dialogue dlg('N');
  int helps = 0;
  const Question q{
      .prompt = "(1x,'Q',t45,'==> ',$)", .offers = tavik::kStop | tavik::kHelp, .help = [&] {
        ++helps;
        textio::write(textio::kConsole, "(1x,'help text')");
      }};
  type("h\nH\nx\n");
  EXPECT_EQ(dlg.ask_char(q).value.view(), "x");
  EXPECT_EQ(helps, 2);
  const std::string prompt = prompt_line(" Q");
  EXPECT_EQ(console(), prompt + " help text\n" + prompt + " help text\n" + prompt);
}

TEST_F(DialogueTest, NumbersConvertFromTheAnswerBufferOrAreAskedAgain) {
  Dialogue dlg('N');
  struct Case {
    const char* typed;       // console lines
    std::size_t buffer;      // answer buffer length
    const char* conversion;  // buffer-read format
    std::int32_t value;      // value accepted
    int prompts;             // times the prompt was shown
  };
  const Case cases[] = {
      {"1950\n", 4, "(i4)", 1950, 1},
      {"12345\n1950\n", 4, "(i4)", 1950, 2},  // longer than the buffer: asked again
      {" 12\n", 4, "(i4)", 12, 1},            // a leading blank: the digits after it
      {"\n", 4, "(i4)", 0, 1},                // blank converts to 0
      {"x\n19z\n1900\n", 4, "(i4)", 1900, 3},
      {"12\n", 1, "(i1)", 1, 1},  // one-character buffer: "12" is 1
      {"/x\n", 5, "(i5)", 0, 1},  // stop: handled below
  };
  for (const Case& c : cases) {
    if (c.typed[0] == '/') continue;
    type(c.typed);
    Question q = kYear;
    q.buffer = c.buffer;
    auto a = dlg.ask_int(q, c.conversion);
    EXPECT_FALSE(a.back()) << c.typed;
    EXPECT_EQ(a.value, c.value) << c.typed;
    std::string shown = console();
    int prompts = 0;
    for (std::size_t p = shown.find("==> "); p != std::string::npos; p = shown.find("==> ", p + 1))
      ++prompts;
    EXPECT_EQ(prompts, c.prompts) << c.typed;
  }
}

TEST_F(DialogueTest, RangeCheckAsksAgainWithTheWholePrompt) {
  Dialogue dlg('N');
  Question q = kYear;
  q.before = "(1x,'Enter the time period used for estimating ','the autoregression:')";
  type("1800\n2100\n1950\n");
  auto a = dlg.ask_int(q, "(i4)", [](std::int32_t y) { return y >= 1900 && y <= 2000; });
  EXPECT_EQ(a.value, 1950);
  const std::string once = " Enter the time period used for estimating the autoregression:\n" +
                           prompt_line("    First year");
  EXPECT_EQ(console(), once + once + once);
}

TEST_F(DialogueTest, RealsWithImpliedDecimalPoint) {
  Dialogue dlg('N');
  const Question q{.prompt = "(t5,'Enter the significance level',t45,'==> ',$)",
                   .replay = "(t34,f5.3)",
                   .buffer = 5};
  struct Case {
    const char* typed;
    const char* conversion;
    float value;
  } cases[] = {{"5\n", "(f5.3)", 0.005f},
               {"0.05\n", "(f5.3)", 0.05f},
               {"80\n", "(f5.0)", 80.0f},
               {"x\n2.5\n", "(f5.1)", 2.5f},
               {"12\n", "(f4.0)", 12.0f}};
  for (const Case& c : cases) {
    type(c.typed);
    EXPECT_FLOAT_EQ(dlg.ask_real(q, c.conversion).value, c.value) << c.typed;
  }
}

TEST_F(DialogueTest, TextAnswersAreCutOrPaddedToTheirBuffer) {
  Dialogue dlg('N');
  const Question q{.prompt = "(/1x,'Title: ',$)", .replay = "(t35,a50)", .buffer = 80, .cut = true};
  const std::string long_title(90, 'T');
  type(long_title + "\n");
  auto a = dlg.ask_text(q);
  EXPECT_EQ(a.value.size(), 80u);
  EXPECT_EQ(a.value.view(), std::string(80, 'T'));
  type("\n");
  EXPECT_TRUE(dlg.ask_text(q).value.is_blank());
}

// Answers longer than their buffer are refused and the question is asked again (prompt
// included), whatever the conversion; questions that keep only the start of the answer on
// purpose (menu codes, one-character answers, the title) still cut it.
TEST_F(DialogueTest, AnswersLongerThanTheirBufferAreAskedAgain) {
  Dialogue dlg('N');
  const Question level{.prompt = "(t5,'Enter the significance level',t45,'==> ',$)",
                       .replay = "(t34,f5.3)",
                       .buffer = 5};
  const Question name{.prompt = "(/1x,'Enter your predictor file name',t45,'==> ',$)",
                      .replay = "(t35,a)",
                      .buffer = 40,
                      .offers = tavik::kNone};
  const Question mask{.prompt = "(1x,'Var   1 >',$)", .buffer = 11, .offers = tavik::kNone};
  const Question menu{
      .prompt = "(t5,'Criterion',t45,'==> ',$)", .replay = "(t38,i1)", .buffer = 4, .cut = true};
  const std::string long_name = std::string(37, 'n') + ".txt";  // 41 characters
  const struct {
    std::function<std::string()> ask;  // asks once, gives the value taken as text
    std::string typed;                 // console lines
    std::string value;
    int refused;  // answers refused as too long
    std::size_t buffer;
    std::string prompt;  // as the console shows it
  } cases[] = {
      {[&] { return std::to_string(dlg.ask_int(kYear, "(i4)").value); }, "01950\n1950\n", "1950", 1,
       4, prompt_line("    First year")},
      {[&] { return std::to_string(dlg.ask_int(kYear, "(i4)").value); }, "-1000\n12345\n-100\n",
       "-100", 2, 4, prompt_line("    First year")},
      {[&] { return std::to_string(dlg.ask_int(kYear, "(i4)").value); }, "1950      \n", "1950", 0,
       4, prompt_line("    First year")},
      {[&] { return std::to_string(dlg.ask_real(level, "(f5.3)").value); }, "0.0500\n0.05\n",
       std::to_string(0.05f), 1, 5, prompt_line("    Enter the significance level")},
      {[&] { return std::string(dlg.ask_text(name).value.trimmed()); }, long_name + "\ndata.txt\n",
       "data.txt", 1, 40, "\n" + prompt_line(" Enter your predictor file name")},
      {[&] { return std::string(dlg.ask_text(mask).value.view()); }, "111110111111\n00000100000\n",
       "00000100000", 1, 11, " Var   1 >"},
      {[&] { return std::to_string(dlg.ask_int(menu, "(i1)").value); }, "12345\n", "1", 0, 4,
       prompt_line("    Criterion")},
      {[&] { return std::string(dlg.ask_char(kYesNo).value.view()); }, "yes please\n", "y", 0, 1,
       "\n" + prompt_line(" Prewhiten the predictors? Y/N")},
  };
  for (const auto& c : cases) {
    type(c.typed);
    EXPECT_EQ(c.ask(), c.value) << c.typed;
    std::string expected = c.prompt;
    for (int k = 0; k < c.refused; ++k) {
      expected += "\n *** The answer is too long: it may have at most " + std::to_string(c.buffer) +
                  " characters ***\n" + c.prompt;
    }
    EXPECT_EQ(console(), expected) << c.typed;
  }
}

// Fault: a code in column 1 followed by more than the buffer takes was refused as too long
// instead of acting. "/", "B" and "H" act where the question offers them, whatever follows;
// where it does not, such an answer is too long like any other.
TEST_F(DialogueTest, CodesInColumnOneActWhateverFollowsThem) {
  Dialogue dlg('N');
  int helps = 0;
  const Question help_year{.prompt = "(t5,'First year (H for help)',t45,'==> ',$)",
                           .replay = "(t35,i4)",
                           .buffer = 4,
                           .offers = tavik::kStop | tavik::kHelp,
                           .help = [&] { ++helps; }};
  const Question name{.prompt = "(/1x,'File name',t45,'==> ',$)",
                      .replay = "(t35,a)",
                      .buffer = 40,
                      .offers = tavik::kNone};
  const std::string long_path = "/" + std::string(50, 'p');
  const struct {
    const Question& q;
    std::string typed;
    std::string outcome;  // "stop", "back" or the value taken
    int helps;
    std::size_t refused;  // answers refused as too long
  } cases[] = {
      {kYear, "/19501\n", "stop", 0, 0},
      {kYear, "Back to 1950\n", "back", 0, 0},
      {kYear, "back\n", "back", 0, 0},
      {help_year, "Help with the year\n1950\n", "1950", 1, 0},
      {help_year, "Back to 1950\n1950\n", "1950", 0, 1},  // "B" not offered
      {name, long_path + "\ndata.txt\n", "data.txt", 0, 1},  // "/" not offered
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    type(c.typed);
    helps = 0;
    std::string outcome;
    try {
      if (c.q.buffer == 40) {
        outcome = dlg.ask_text(c.q).value.trimmed();
      } else {
        const auto a = dlg.ask_int(c.q, "(i4)");
        outcome = a.back() ? "back" : std::to_string(a.value);
      }
    } catch (const textio::ProgramStop& s) {
      EXPECT_EQ(s.text, " ");
      outcome = "stop";
    }
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(helps, c.helps);
    EXPECT_EQ(listing_text::count(console(), "*** The answer is too long"), c.refused)
        << console();
  }
}

TEST_F(DialogueTest, EndOfConsoleInputIsFatal) {
  Dialogue dlg('N');
  type("");
  EXPECT_THROW(dlg.ask_char(kYesNo), textio::FatalIoError);
  // Also while asking again after answers that do not convert.
  type("x\ny\n");
  EXPECT_THROW(dlg.ask_int(kYear, "(i4)"), textio::FatalIoError);
}

TEST_F(DialogueTest, ReplayReadsValuesFromTheirColumnsWhateverTheLabel) {
  old_log(
      " Prewhiten predictors:               Y\n"
      " Anything at all, edited          1949\n"
      " Screen level                    0.050\n"
      " Title:                           A title of the run\n"
      " Heading line\n");
  Dialogue dlg('Y');
  type("");  // nothing may be read from the console
  EXPECT_EQ(dlg.ask_char(kYesNo).value.view(), "Y");
  EXPECT_EQ(dlg.ask_int(kYear, "(i4)", [](std::int32_t) { return false; }).value, 1949);
  const Question level{.replay = "(t34,f5.3)", .buffer = 5};
  EXPECT_FLOAT_EQ(dlg.ask_real(level, "(f5.3)").value, 0.05f);
  const Question title{.replay = "(t35,a50)", .buffer = 80};
  auto t = dlg.ask_text(title).value;
  EXPECT_EQ(t.size(), 80u);
  EXPECT_EQ(t.trimmed(), "A title of the run");
  dlg.heading("(1x,'Heading line')");
  EXPECT_EQ(console(), "");  // no prompt in replay
}

TEST_F(DialogueTest, ReplayValueThatDoesNotConvertIsFatal) {
  old_log(" Prewhiten predictors:               Y\n");
  Dialogue dlg('y');
  type("1950\n");  // never read: replay does not fall back on the console
  try {
    dlg.ask_int(kYear, "(i4)");
    FAIL() << "no fatal I/O error";
  } catch (const textio::FatalIoError& e) {
    EXPECT_NE(std::string(e.what()).find("READ on unit 10"), std::string::npos) << e.what();
  }
}

TEST_F(DialogueTest, ReplayPastTheEndOfTheOldLogIsFatal) {
  for (int lines_short = 0; lines_short < 3; ++lines_short) {
    old_log(lines_short == 0   ? ""
            : lines_short == 1 ? " a:                                  y\n"
                               : "\n");
    Dialogue dlg('Y');
    type("y\n");
    if (lines_short > 0) dlg.ask_char(kYesNo);
    EXPECT_THROW(dlg.ask_char(kYesNo), textio::FatalIoError);
    EXPECT_THROW(dlg.heading("(1x,'Series ',i5,':')", 1), textio::FatalIoError);
    textio::reset_units();
  }
}

// A replayed line with text after its value's field (an answer longer than the question takes,
// in an edited log) stops the run (exit status 3) with a message naming the line, the number of
// characters and the columns, on the console and in the listing. Lines that fit, trailing
// blanks included, read as before; answers cut on purpose read their field whatever follows.
TEST_F(DialogueTest, ReplayedAnswersLongerThanTheirFieldStopTheRun) {
  const Question count{.replay = "(t35,i5)", .buffer = 4};
  const Question level{.replay = "(t34,f5.3)", .buffer = 5};
  const Question name{.replay = "(t35,a)", .buffer = 40};
  const Question title{.replay = "(t35,a50)", .buffer = 80, .cut = true};
  const Question menu{.replay = "(t38,i1)", .buffer = 4, .cut = true};
  const std::string name40 = std::string(36, 'n') + ".txt";
  // Each asks its question and gives the value read, as text.
  using Ask = std::function<std::string(const Dialogue&)>;
  const auto asks_int = [](const Question& q, const char* format) -> Ask {
    return [&q, format](const Dialogue& d) { return std::to_string(d.ask_int(q, format).value); };
  };
  const auto asks_text = [](const Question& q) -> Ask {
    return [&q](const Dialogue& d) { return std::string(d.ask_text(q).value.trimmed()); };
  };
  const Ask ask_year = asks_int(kYear, "(i4)");
  const Ask ask_count = asks_int(count, "(i4)");
  const Ask ask_menu = asks_int(menu, "(i1)");
  const Ask ask_level = [&](const Dialogue& d) {
    return std::to_string(d.ask_real(level, "(f5.3)").value);
  };
  const Ask ask_name = asks_text(name);
  const Ask ask_title = asks_text(title);
  const Ask ask_mask = [](const Dialogue& d) {
    Text m(11);
    d.mask_line(Dialogue::kAllVars, m);
    return std::string(m.view());
  };
  const struct {
    Ask ask;
    std::string line;   // the old-log line after a heading line
    std::string value;  // the value read, or empty when the run stops
    const char* field;  // "<characters> characters (columns <first>-<last>)" of the message
  } cases[] = {
      {ask_year, at(" First year:", 35, "19501"), "", "4 characters (columns 35-38)"},
      {ask_year, at(" First year:", 35, "1950 x"), "", "4 characters (columns 35-38)"},
      {ask_year, at(" First year:", 35, "1950      "), "1950", ""},
      {ask_count, at(" Number of series:", 35, "12345"), "12345", ""},
      {ask_count, at(" Number of series:", 35, "100000"), "", "5 characters (columns 35-39)"},
      {ask_level, at(" Screening Alpha Level:", 34, "0.0500"), "", "5 characters (columns 34-38)"},
      {ask_name, at(" File name:", 35, name40), name40, ""},
      {ask_name, at(" File name:", 35, name40 + "x"), "", "40 characters (columns 35-74)"},
      {ask_mask, " Var All  111110111111", "", "11 characters (columns 11-21)"},
      {ask_title, at(" Title:", 35, std::string(60, 'T')), std::string(50, 'T'), ""},
      {ask_menu, at(" Eigenvalue cutoff option:", 38, "12"), "1", ""},
  };
  for (const auto& c : cases) {
    old_log(" Heading line\n" + c.line + "\n");
    textio::open(tavik::kListUnit, path("listing.txt"), textio::OpenStatus::Unknown);
    Dialogue dlg('Y');
    type("");
    dlg.heading("(1x,'Heading line')");
    std::string value;
    try {
      value = c.ask(dlg);
      EXPECT_NE(c.value, "") << c.line << ": no stop";
    } catch (const textio::ProgramStop& s) {
      EXPECT_EQ(s.kind, textio::StopKind::Failed);
      EXPECT_EQ(c.value, "") << c.line << ": stopped";
    }
    EXPECT_EQ(value, c.value) << c.line;
    textio::reset_units();
    const std::string message =
        "*** The answer on line 2 of the old log file is too long: it may "
        "have at most " +
        std::string(c.field) + " ***";
    std::ifstream f(path("listing.txt"));
    std::stringstream listing;
    listing << f.rdbuf();
    if (c.value.empty()) {
      EXPECT_EQ(console(), "\n    " + message + "\n\n") << c.line;
      EXPECT_EQ(listing.str(), "\n         " + message + "\n\n") << c.line;
    } else {
      EXPECT_EQ(console(), "") << c.line;
      EXPECT_EQ(listing.str(), "") << c.line;
    }
  }
}

TEST_F(DialogueTest, AnswerLinesGoToTheNewLogOnlyInteractively) {
  open_new_log();
  Dialogue dlg('N');
  Text c(1, "n");
  dlg.log("(1x,'Save intermediate output:',t38,a)", c);
  dlg.log("(1x,'First year for ar modeling:',t35,i4)", 1900);
  dlg.log("(1x,'How many',t34,i5)", 12);
  dlg.heading("(1x,'Series ',I5,':')", 3);
  Text mask(11, "00000X00000");
  dlg.mask_line(7, mask);
  dlg.mask_line(Dialogue::kAllVars, mask);
  EXPECT_EQ(new_log(),
            " Save intermediate output:           n\n"
            " First year for ar modeling:      1900\n"
            " How many                           12\n"
            " Series     3:\n"
            " Var   7  00000X00000\n"
            " Var All  00000X00000\n");
}

TEST_F(DialogueTest, ReplayWritesNoLogAndEchoesOnTheConsole) {
  old_log(" Var   7  0000XX00000\n Var All  X0000000000\n");
  Dialogue dlg('Y');
  type("");
  dlg.log("(1x,'never written',t38,a)", "x");  // unit 11 is not even open
  Text mask(11);
  dlg.mask_line(7, mask);
  EXPECT_EQ(mask.view(), "0000XX00000");
  dlg.mask_line(Dialogue::kAllVars, mask);
  EXPECT_EQ(mask.view(), "X0000000000");
  dlg.echo("(/1x,'Title: ',a50)", Text(80, "T"));
  EXPECT_EQ(console(), "\n Title: T" + std::string(49, ' ') + "\n");
  Dialogue interactive('N');
  type("");
  interactive.echo("(/1x,'Title: ',a50)", Text(80, "T"));
  EXPECT_EQ(console(), "");
}

TEST_F(DialogueTest, GroupLinesAreWrittenWhenTheGroupIsLeftForwards) {
  open_new_log();
  Dialogue dlg('N');
  dlg.log("(1x,'Before:',t38,a)", "a");
  {
    LogGroup g(dlg);
    g.line(0, "(1x,'Prewhiten predictors:',t38,a)", Text(1, "Y"));
    g.line(1, "(1x,'First year for ar modeling:',t35,i4)", 1800);
    // "B" at the last year goes back to the first year: its line is replaced, and the lines
    // after it dropped.
    g.line(1, "(1x,'First year for ar modeling:',t35,i4)", 1900);
    g.line(2, "(1x,'Last year for ar modeling:',t35,i4)", 1990);
    EXPECT_EQ(g.size(), 3u);
    g.commit();
    EXPECT_EQ(g.size(), 0u);
  }
  {
    // Left backwards: nothing is written.
    LogGroup g(dlg);
    g.line(0, "(1x,'Abandoned:',t38,a)", Text(1, "Y"));
  }
  try {
    // Left by a stop: nothing is written.
    LogGroup g(dlg);
    g.line(0, "(1x,'Abandoned:',t38,a)", Text(1, "Y"));
    type("/\n");
    dlg.ask_char(kYesNo);
  } catch (const textio::ProgramStop&) {
  }
  dlg.log("(1x,'After:',t38,a)", "z");
  EXPECT_EQ(new_log(),
            " Before:                             a\n"
            " Prewhiten predictors:               Y\n"
            " First year for ar modeling:      1900\n"
            " Last year for ar modeling:       1990\n"
            " After:                              z\n");
}

TEST_F(DialogueTest, GroupHoldsTheValueAsAnsweredAndKeepsSlotOrder) {
  open_new_log();
  Dialogue dlg('N');
  LogGroup g(dlg);
  std::int32_t year = 1900;
  g.line(0, "(1x,'First:',t35,i4)", year);
  year = 2000;  // later changes of the variable do not reach the held line
  g.line(1, "(1x,'Last:',t35,i4)", year);
  g.keep(1);
  g.line(1, "(1x,'Last:',t35,i4)", 1950);
  EXPECT_THROW(g.line(3, "(1x,'Gap:',t35,i4)", 1), std::logic_error);
  g.commit();
  EXPECT_EQ(new_log(),
            " First:                           1900\n"
            " Last:                            1950\n");
}

TEST_F(DialogueTest, GroupHeadingIsReadAtItsTurnInReplay) {
  old_log(" Series     1:\n First year:                      1901\n");
  Dialogue dlg('Y');
  LogGroup g(dlg);
  g.heading(0, "(1x,'Series ',I5,':')", 1);
  EXPECT_EQ(dlg.ask_int(kYear, "(i4)").value, 1901);
  g.line(1, "(1x,'First year:',t35,i4)", 1901);
  EXPECT_EQ(g.size(), 0u);  // nothing held in replay
  g.commit();
}

}  // namespace
