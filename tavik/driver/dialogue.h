// The dialogue kit: one question asked on the console or replayed from the old answer log,
// answer lines to the new answer log, listing echoes, and the "B" rule for groups of questions.
//
// Usage. A routine that receives the replay flag makes a Dialogue from it and states each
// question once; the same code serves both modes:
//
//   tavik::Dialogue dlg(replay_flag);
//   tavik::Question q{.prompt = "(/1x,'Prewhiten the predictors? Y/N',t45,'==> ',$)",
//                     .replay = "(t38,a)"};           // buffer 1, "/" ends the run
//   textio::Text c = dlg.ask_char(q).value;             // replay: read from the old log
//   if (c.is_blank()) c = "N";                          // the question's default
//   dlg.log("(1x,'Prewhiten predictors:',t38,a)", c);   // interactive only; replay: nothing
//   dlg.list("(t10,'...',t45,a)", c);                   // listing, both modes
//
// Numbers: ask_int / ask_real convert the answer buffer with a buffer-read format and ask again
// (prompt included) when it does not convert or `accept` refuses it; a blank buffer is 0.
//
//   tavik::Question first{.before = "(1x,'Enter the time period used for estimating ',"
//                                   "'the autoregression:')",
//                         .prompt = "(t5,'First year',t45,'==> ',$)", .replay = "(t35,i4)",
//                         .buffer = 4, .offers = tavik::kStop | tavik::kBack};
//   auto y = dlg.ask_int(first, "(i4)", [&](int v) { return v >= lo && v <= hi; });
//   if (y.back()) ...                                   // "B": go back, nothing logged
//
// Groups ("B" rule): the answer lines of questions between which "B" moves are held in a
// LogGroup, one slot per question in dialogue order, and written by commit() when the group is
// left forwards. Setting slot k drops the slots after it, so a question asked again after "B"
// replaces its line and the lines of the questions after it; leaving the group any other way
// (going back out of it, or a stop) writes nothing.
//
//   tavik::LogGroup g(dlg);
//   g.line(0, "(1x,'First year for ar modeling:',t35,i4)", first_year);
//   g.line(1, "(1x,'Last year for ar modeling:',t35,i4)", last_year);
//   g.commit();
//
// A question that is asked on the console even in replay mode (never logged) uses an
// interactive Dialogue for the asking and the run's Dialogue for the log line, which writes
// nothing in replay mode:  auto f = tavik::Dialogue('N').ask_text(q); dlg.log(fmt, f.value);
// Log heading lines: dlg.heading(fmt, ...) writes in interactive mode and skips one old-log
// line in replay mode; lag masks: dlg.mask_line(var, mask).
//
// Replay reads are positional and unguarded: a value that does not convert under the replay
// format, or the end of the old log, is a fatal I/O error naming the read and unit 10. In
// replay mode no prompt is shown and no first-character test, check or default is applied.
//
// Answers longer than their buffer are refused, not cut (unless Question::cut says that only
// their start counts): interactively the question is asked again after a message; a replayed
// line with text after its value's field stops the run. Trailing blanks and TABs do not count,
// and a typed answer beginning with a code that the question offers ("/", "B", "H") acts
// whatever its length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/io.h"

namespace tavik {

// Units of the run.
inline constexpr int kListUnit = 6;     // output listing "tavikOSX_out.txt"
inline constexpr int kOldLogUnit = 10;  // old answer log (replay mode)
inline constexpr int kNewLogUnit = 11;  // new answer log "tavikOSX_log.txt" (interactive mode)

// First-character tests a question offers (combine with |).
enum Offers : unsigned {
  kNone = 0,
  kStop = 1,  // "/": program stop with a blank stop text
  kBack = 2,  // "B" or "b": the question returns Reply::Back
  kHelp = 4,  // "H" or "h": Question::help runs, then the same question is asked again
};

// One question as it is shown on the console and read back from the old log.
struct Question {
  std::string_view before = {};     // optional format written before the prompt, at every asking
  std::string_view prompt = {};     // prompt format (normally ends in "t45,'==> ',$")
  std::string_view replay = {};     // replay format of the value, e.g. "(t38,a)", "(t35,i4)"
  std::size_t buffer = 1;           // answer buffer length: 1, 4, 5, 40 or 80 characters
  unsigned offers = kStop;          // first-character tests
  std::function<void()> help = {};  // shown for "H" (with kHelp)
  std::function<void()> show = {};  // optional: writes the prompt instead of before/prompt
  // An answer longer than its buffer is refused and asked again (a replayed one stops the run,
  // see Dialogue::replay_read_fitting), unless only the start of it counts: true for the
  // questions that keep the first `buffer` characters on purpose (the title, menu codes read
  // from the first character of a wider buffer). A one-character buffer always takes the
  // first character typed and drops the rest.
  bool cut = false;
};

enum class Reply { Value, Back };

template <class T>
struct Answer {
  Reply reply = Reply::Value;
  T value{};
  bool back() const { return reply == Reply::Back; }
};

// True for the answers that mean yes: "Y" and "y".
inline bool is_yes(char c) { return c == 'Y' || c == 'y'; }
inline bool is_yes(const textio::Text& t) { return t.size() > 0 && is_yes(t[0]); }

// Asks `q` on the console whatever the mode (the questions that are never logged: the log
// question and the old log file name). Blanks `buffer`, writes the prompt, reads one line into
// it and applies the first-character tests of q.offers ("H" asks again after the help).
Reply ask_console(const Question& q, textio::Text& buffer);

// A file name that did not open (`failed`, the guarded open's result), before its question is
// asked again: one console line with the reason, so that no name is asked for again in silence.
void say_not_opened(const textio::IoResult& failed);

class Dialogue {
 public:
  // Replay mode when `replay_flag` is "Y" or "y", interactive otherwise.
  explicit Dialogue(char replay_flag = 'N') : flag_(replay_flag) {}
  explicit Dialogue(const textio::Text& replay_flag)
      : flag_(replay_flag.size() > 0 ? replay_flag[0] : ' ') {}

  char replay_flag() const { return flag_; }
  bool replay() const { return is_yes(flag_); }

  // ---- Questions (both modes) ----

  // A one-character answer (1-character text): the first character typed, blank for an empty
  // line; replay reads one character with q.replay. q.buffer is not used.
  Answer<textio::Text> ask_char(const Question& q) const;
  // A text answer of q.buffer characters (cut or blank-padded); replay reads it with q.replay.
  Answer<textio::Text> ask_text(const Question& q) const;
  // A number typed into the answer buffer and converted with the buffer-read format
  // `conversion` ("(i1)", "(i4)", "(i5)"); asked again when it does not convert or `accept`
  // refuses it. Replay reads it with q.replay, unchecked.
  Answer<std::int32_t> ask_int(const Question& q, std::string_view conversion,
                               const std::function<bool(std::int32_t)>& accept = {}) const;
  // The same for reals ("(f4.0)", "(f5.0)", "(f5.1)", "(f5.3)").
  Answer<float> ask_real(const Question& q, std::string_view conversion,
                         const std::function<bool(float)>& accept = {}) const;

  // ---- Replay reads (positional, unguarded) ----

  // Reads the next old-log line with `fmt` into the items. Fatal I/O error on a value that
  // does not convert or at the end of the old log.
  template <class... A>
  void replay_read(std::string_view fmt, A&&... a) const {
    textio::read(kOldLogUnit, fmt, std::forward<A>(a)...);
  }

  // Like replay_read, for an answer that must fit its field of the old-log line: the field is
  // where `fmt` writes values of the items' sizes, and text after it (a longer answer, in an
  // edited log) stops the run with a message naming the line and the field (exit status 3)
  // instead of a cut answer being read. Text before the field (the label) does not matter.
  template <class... A>
  void replay_read_fitting(std::string_view fmt, A&&... a) const {
    {
      const std::array<textio::Item, sizeof...(A)> items{textio::in_item(a)...};
      refuse_long_answer(peek_log_line(), fmt, items);
    }
    replay_read(fmt, std::forward<A>(a)...);
  }
  // The next old-log line whole, left in place for the next read (empty at the end of the old
  // log, where the next read reports the end).
  std::string peek_log_line() const;
  // Stops the run as replay_read_fitting does when `line`, the next old-log line, holds text
  // after the field of `fmt` and the items.
  void refuse_long_answer(std::string_view line, std::string_view fmt,
                          std::span<const textio::Item> items) const;

  // Replay: true when the next old-log line begins with `label` (its label from column 1); the
  // line is left for the next read. False at the end of the old log.
  bool next_log_line_is(std::string_view label) const;

  // ---- Lines of the answer log ----

  // An answer line written at once (interactive mode; nothing in replay mode).
  template <class... A>
  void log(std::string_view fmt, const A&... a) const {
    if (!replay()) textio::write(kNewLogUnit, fmt, a...);
  }
  // A log heading line: written in interactive mode; in replay mode the next old-log line is
  // read whole and dropped.
  template <class... A>
  void heading(std::string_view fmt, const A&... a) const {
    if (replay())
      skip_heading();
    else
      textio::write(kNewLogUnit, fmt, a...);
  }
  void skip_heading() const;

  // A lag mask line (11 characters). Interactive: writes "(1x,'Var ',i3,2x,11a1)", or
  // "(1x,'Var All',2x,11a1)" when `var` is kAllVars. Replay: reads the mask with "(10x,11a1)"
  // (the variable number is never read back; text after column 21 stops the run, as
  // replay_read_fitting does).
  static constexpr std::int32_t kAllVars = 0;
  void mask_line(std::int32_t var, textio::Text& mask) const;

  // ---- Listing and console echoes ----

  // A line of the output listing (both modes).
  template <class... A>
  void list(std::string_view fmt, const A&... a) const {
    textio::write(kListUnit, fmt, a...);
  }
  // A console echo shown only in replay mode.
  template <class... A>
  void echo(std::string_view fmt, const A&... a) const {
    if (replay()) textio::write(textio::kConsole, fmt, a...);
  }

 private:
  template <class T>
  void replay_answer(const Question& q, T& value) const;

  char flag_;
};

// The answer lines of one group of questions, held until the dialogue leaves the group
// forwards. Slot k belongs to the k-th question of the group (from 0).
class LogGroup {
 public:
  explicit LogGroup(const Dialogue& dlg) : dlg_(dlg) {}
  LogGroup(const LogGroup&) = delete;
  LogGroup& operator=(const LogGroup&) = delete;
  ~LogGroup() = default;  // lines not committed are dropped

  // Sets slot k to the answer line written by `fmt` (`fmt` is run now, on the values as they
  // are now); the slots after k are dropped. Slot k must follow a held slot (k <= size()).
  // Nothing is held in replay mode.
  template <class... A>
  void line(std::size_t k, std::string_view fmt, const A&... a) {
    keep(k);
    if (dlg_.replay()) return;
    const std::array<textio::Item, sizeof...(A)> items{textio::out_item(a)...};
    hold(k, fmt, items);
  }
  // A log heading line in slot k. Replay mode: the next old-log line is read and dropped now.
  template <class... A>
  void heading(std::size_t k, std::string_view fmt, const A&... a) {
    if (dlg_.replay()) {
      dlg_.skip_heading();
      return;
    }
    line(k, fmt, a...);
  }
  // Drops the slots from k on (going back to question k).
  void keep(std::size_t k);
  std::size_t size() const { return slots_.size(); }

  // Writes the held lines to the new log in slot order and empties the group.
  void commit();

 private:
  void hold(std::size_t k, std::string_view fmt, std::span<const textio::Item> items);

  Dialogue dlg_;  // the mode (a copy: the group may outlive a temporary Dialogue)
  std::vector<std::vector<std::string>> slots_;  // records of each slot
};

}  // namespace tavik
