// The start of a tavik run: banner, listing, log question, save, southern hemisphere, title.
#include "tavik/driver/start_run.h"

#include "tavik/driver/dialogue.h"
#include "tavik/driver/folder_lock.h"
#include "textio/io.h"

namespace tavik {

namespace {

using textio::kConsole;
using textio::Text;

constexpr std::int32_t kMaxVars = 3301;
constexpr std::int32_t kMaxPredictorYears = 2500;
constexpr std::int32_t kMaxPredictandYears = 200;
constexpr std::int32_t kMaxInputWithLags = 300;  // variables read when each gets 5 lags, 5 leads

void show_banner() {
  textio::write(kConsole, "(/1x,'Tavik December/28/2011 **************************************')");
  textio::write(kConsole, "(/2x,'This program is currently dimensioned to process up to ',i5)",
                kMaxVars);
  textio::write(kConsole, "(2x,'predictors of length',I5,' and ',I5,' predictands')",
                kMaxPredictorYears, kMaxVars);
  textio::write(kConsole, "(2x,'of length',I5,'. Each number of variables includes the')",
                kMaxPredictandYears);
  textio::write(kConsole, "(2x,'original input plus any lags or leads generated from them')");
  textio::write(kConsole, "(2x,'Thus, if no lags or leads are used, this represents the')");
  textio::write(kConsole, "(2x,'maximum number of predictors and predictands that can be')");
  textio::write(kConsole, "(2x,'read in. If the maximum number of lags (5) and leads (5)')");
  textio::write(kConsole, "(2x,'per variable is used, the number of input predictors is ')");
  textio::write(kConsole, "(2x,I5,' and input predictands is ',I5,'. Keep this in mind.')",
                kMaxInputWithLags, kMaxInputWithLags);
  textio::write(kConsole, "(2x,'If you have too much data, enter / exit. Otherwise, hit')");
  textio::write(kConsole, "(2x,'<RET> to continue on to greater glory with PC regression.')");
}

// The old log file name, asked until a name opens on unit 10, the reason shown before it is
// asked again (end of console input ends the run). A "/" is an ordinary name here.
void open_old_log() {
  const Question q{
      .prompt = "(/1x,'Enter your old log file name',t45,'==> ',$)", .buffer = 40, .offers = kNone};
  Text name(40);
  if (textio::is_open(kOldLogUnit)) textio::close(kOldLogUnit);
  for (;;) {
    ask_console(q, name);
    const textio::IoResult opened =
        textio::try_open(kOldLogUnit, name.trimmed(), textio::OpenStatus::Old);
    if (opened.ok()) break;
    say_not_opened(opened);
  }
  textio::set_write_through(kOldLogUnit);  // the one line a replay may add to it
  textio::write(kConsole, "(1x,'Old log file opened: ',a)", name);
  textio::write(kListUnit, "(/t10,'Old log file opened:',t45,a)", name);
}

// The log question: asked in both modes, never logged. Opens the log of the chosen mode.
void choose_log(Text& replay_flag) {
  const Question q{.prompt = "(/1x,'Read commands from log file? Y/N',t45,'==> ',$)"};
  Text answer(1);
  for (;;) {
    ask_console(q, answer);
    // A new log left open by an earlier pass (the user went back with "B") is closed: it is
    // either started afresh or abandoned for the old log.
    if (answer == "N" || answer == "n") {
      if (textio::is_open(kNewLogUnit)) textio::close(kNewLogUnit);
      textio::open(kNewLogUnit, kNewLogFile, textio::OpenStatus::Unknown);
      // Each answer line reaches the file as it is written: an interrupted or killed run
      // leaves a log that replays up to its last answer.
      textio::set_write_through(kNewLogUnit);
      textio::write(kConsole, "(1x,'New log file opened: tavikOSX_log.txt')");
      textio::write(kListUnit, "(/t10,'New log file opened:',t45,'tavikOSX_log.txt')");
      break;
    }
    if (is_yes(answer)) {
      if (textio::is_open(kNewLogUnit)) textio::close(kNewLogUnit);
      open_old_log();
      break;
    }
  }
  replay_flag = answer;
}

// Save question (answer-log row 1).
void ask_save(const Dialogue& dlg, RunStart& run) {
  const Question q{.prompt = "(/1x,'Save intermediate output files? Y/<N>',t45,'==> ',$)",
                   .replay = "(t38,a)"};
  run.save_flag = dlg.ask_char(q).value;
  if (!is_yes(run.save_flag)) run.save_flag = dlg.replay() ? "N" : "n";
  dlg.log("(1x,'Save intermediate output:',t38,a)", run.save_flag);
  if (is_yes(run.save_flag))
    dlg.list("(t10,'Intermediate output files will be saved')");
  else
    dlg.list("(t10,'Intermediate output files will not be saved')");
}

// Southern-hemisphere question and its variable set (answer-log rows 2 and 3, written together
// once the set is accepted). Back: the user went back to the log question.
Reply ask_southern(const Dialogue& dlg, RunStart& run) {
  const Question sh{.prompt = "(1x,'Any southern hemisphere tree rings? Y/N:',t45,'==> ',$)",
                    .replay = "(t38,a)",
                    .offers = kStop | kBack};
  const Question set{.prompt =
                         "(1x,'Enter which variable set:'/t5,'predictors   (1)'"
                         "/t5,'predictands  (2)',t45,'==> ',$)",
                     .replay = "(t38,i1)",
                     .offers = kStop | kBack};
  LogGroup group(dlg);
  for (;;) {
    auto answer = dlg.ask_char(sh);
    if (answer.back()) return Reply::Back;
    run.sh_answer = is_yes(answer.value) ? answer.value : Text(1, "n");
    run.sh_set = 0;
    group.line(0, "(1x,'Southern hemisphere tree rings:',t38,a)", run.sh_answer);
    if (!is_yes(run.sh_answer)) break;
    auto code = dlg.ask_int(set, "(i1)", [](std::int32_t v) { return v == 1 || v == 2; });
    if (code.back()) continue;
    run.sh_set = code.value;
    group.line(1,
               run.sh_set == 1 ? "(1x,'Predictor set:',t38,i1)" : "(1x,'Predictand set:',t38,i1)",
               run.sh_set);
    break;
  }
  group.commit();
  if (!is_yes(run.sh_answer)) return Reply::Value;
  if (run.sh_set == 1)
    dlg.list(
        "(/t10,'Southern hemisphere tree ','rings are predictors:'"
        "/t10,'First year of predictors ','will be shifted forward one year')");
  else if (run.sh_set == 2)
    dlg.list(
        "(/t10,'Southern hemisphere tree ','rings are predictands:'"
        "/t10,'First year of predictors ','will be shifted backward one year')");
  return Reply::Value;
}

// Title (answer-log row 4): 80 characters, 50 of them logged, 65 listed.
void ask_title(const Dialogue& dlg, RunStart& run) {
  const Question q{.prompt = "(/1x,'Title: ',$)", .replay = "(t35,a50)", .buffer = 80, .cut = true};
  run.title = dlg.ask_text(q).value;
  dlg.log("(1x,'Title:',t35,a50)", run.title);
  dlg.echo("(/1x,'Title: ',a50)", run.title);
  dlg.list("(/t10,'Title: ',a65)", run.title);
}

}  // namespace

void start_of_run(RunStart& run) {
  show_banner();
  Text answer(1);
  textio::read_answer(answer);
  if (answer == "/") textio::stop("BAILOUT TIME");
  open_listing(kListUnit);
  for (;;) {
    choose_log(run.replay_flag);
    const Dialogue dlg(run.replay_flag);
    ask_save(dlg, run);
    if (ask_southern(dlg, run) == Reply::Back) continue;
    ask_title(dlg, run);
    return;
  }
}

}  // namespace tavik
