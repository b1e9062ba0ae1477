// The dialogue kit: asking, converting, replaying and logging one question.
#include "tavik/driver/dialogue.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "tavik/driver/log_field.h"

namespace tavik {

namespace {

// Takes a question down one of two paths: typed at the console, where it is shown, read, tested
// for its codes and, for a number, converted until a value is accepted, or read from the next line
// of the old log. The ask methods choose the path by the mode and hand back the same kind of
// Answer. Replay goes by position, so questions must come in the order of the old log's lines, and
// a look ahead must leave the log where it was. LogGroup formats answer lines when they are set
// and writes them at commit.
void show_prompt(const Question& q) {
  if (q.show) {
    q.show();
    return;
  }
  if (!q.before.empty()) textio::write(textio::kConsole, q.before);
  if (!q.prompt.empty()) textio::write(textio::kConsole, q.prompt);
}

// True when only the start of an answer counts: longer input is cut instead of refused.
bool cuts_longer(const Question& q, std::size_t buffer) { return q.cut || buffer <= 1; }

// The first characters that `offers` tests: an answer beginning with one of them means the
// same whatever its length.
std::string first_codes(unsigned offers) {
  std::string codes;
  if (offers & kStop) codes += '/';
  if (offers & kBack) codes += "Bb";
  if (offers & kHelp) codes += "Hh";
  return codes;
}

// Interactive numeric question: ask until the buffer converts and the value is accepted.
template <class T>
Answer<T> ask_number(const Question& q, std::string_view conversion,
                     const std::function<bool(T)>& accept) {
  textio::Text buffer(q.buffer);
  for (;;) {
    // Going back carries a zero value, so the caller must test back() before using it.
    if (ask_console(q, buffer) == Reply::Back) return {Reply::Back, T{}};
    T value{};
    if (!textio::read_buffer(buffer.view(), conversion, value).ok()) continue;
    if (accept && !accept(value)) continue;
    return {Reply::Value, value};
  }
}

// Collects the records that a format writes (the lines of a group held until commit).
class RecordCollector : public textio::RecordSink {
 public:
  explicit RecordCollector(std::vector<std::string>& out) : out_(out) {}
  void put(std::string_view record, bool line_end) override {
    // A record may come in several pieces; they are joined until the one that ends the line.
    pending_ += record;
    if (line_end) flush();
  }
  void flush() {
    // The move leaves the string in an unspecified state, so it is cleared before the next record
    // is collected.
    out_.push_back(std::move(pending_));
    pending_.clear();
  }
  bool has_pending() const { return !pending_.empty(); }

 private:
  std::vector<std::string>& out_;
  std::string pending_;
};

}  // namespace

Reply ask_console(const Question& q, textio::Text& buffer) {
  for (;;) {
    // Blanked at every asking, so that nothing of a refused answer or a help request stays in the
    // buffer.
    buffer.fill_blank();
    show_prompt(q);
    if (cuts_longer(q, buffer.size()))
      textio::read_answer(buffer);
    else if (!textio::read_fitting_answer(buffer, first_codes(q.offers)))
      continue;
    // A buffer of length zero counts as blank: no code matches and buffer[0] is not touched.
    const char c = buffer.size() > 0 ? buffer[0] : ' ';
    if ((q.offers & kStop) && c == '/') textio::stop(" ");
    if ((q.offers & kBack) && (c == 'B' || c == 'b')) return Reply::Back;
    if ((q.offers & kHelp) && (c == 'H' || c == 'h')) {
      if (q.help) q.help();
      continue;
    }
    return Reply::Value;
  }
}

void say_not_opened(const textio::IoResult& failed) {
  textio::write(textio::kConsole, "(/1x,'*** ',a,' ***')", failed.message);
}

// The text has one character whatever q.buffer says, so ask_console takes the read that cuts
// longer input.
Answer<textio::Text> Dialogue::ask_char(const Question& q) const {
  Answer<textio::Text> a{Reply::Value, textio::Text(1)};
  if (replay())
    replay_read(q.replay, a.value);
  else
    a.reply = ask_console(q, a.value);
  return a;
}

// Replay: reads the answer of `q` from the old log, checking that it fits its field unless
// only its start counts.
template <class T>
void Dialogue::replay_answer(const Question& q, T& value) const {
  // The length tested is the question's buffer, since a number in value has no text length of its
  // own.
  if (cuts_longer(q, q.buffer))
    replay_read(q.replay, value);
  else
    replay_read_fitting(q.replay, value);
}

Answer<textio::Text> Dialogue::ask_text(const Question& q) const {
  Answer<textio::Text> a{Reply::Value, textio::Text(q.buffer)};
  if (replay())
    replay_answer(q, a.value);
  else
    a.reply = ask_console(q, a.value);
  return a;
}

Answer<std::int32_t> Dialogue::ask_int(const Question& q, std::string_view conversion,
                                       const std::function<bool(std::int32_t)>& accept) const {
  if (replay()) {
    std::int32_t v = 0;
    replay_answer(q, v);
    return {Reply::Value, v};
  }
  return ask_number<std::int32_t>(q, conversion, accept);
}

Answer<float> Dialogue::ask_real(const Question& q, std::string_view conversion,
                                 const std::function<bool(float)>& accept) const {
  if (replay()) {
    float v = 0.0f;
    replay_answer(q, v);
    return {Reply::Value, v};
  }
  return ask_number<float>(q, conversion, accept);
}

std::string Dialogue::peek_log_line() const {
  std::string line;
  const textio::IoResult r = textio::try_read_record(kOldLogUnit, line);
  if (r.status == textio::IoStatus::End) return {};
  textio::backspace(kOldLogUnit);  // also after a failed read: the next read reports it again
  return line;
}

void Dialogue::refuse_long_answer(std::string_view line, std::string_view fmt,
                                  std::span<const textio::Item> items) const {
  const LogField field = log_field(fmt, items);
  // With a field in columns 35 to 38, a trimmed line of 38 characters passes and one of 39 stops
  // the run; the width shown is 38 - 35 + 1 = 4.
  if (textio::trim_blanks_and_tabs(line).size() <= static_cast<std::size_t>(field.last)) return;
  // The line has only been peeked at, so it is not among the records before the position; the 1
  // adds it.
  const std::int32_t number = textio::shown_record(textio::records_before(kOldLogUnit) + 1);
  const std::int32_t width = field.last - field.first + 1;
  textio::write(textio::kConsole,
                "(/t5,'*** The answer on line ',i0,' of the old log file is too long: it may ',"
                "'have at most ',i0,' characters (columns ',i0,'-',i0,') ***'/)",
                number, width, field.first, field.last);
  textio::write(kListUnit,
                "(/t10,'*** The answer on line ',i0,' of the old log file is too long: it may ',"
                "'have at most ',i0,' characters (columns ',i0,'-',i0,') ***'/)",
                number, width, field.first, field.last);
  textio::stop_failed(" ");
}

bool Dialogue::next_log_line_is(std::string_view label) const {
  const std::string line = peek_log_line();
  // Both sides are trimmed, so a label padded with blanks still matches a line that ends before
  // the padding.
  return textio::trim_blanks(std::string_view(line).substr(0, label.size())) ==
         textio::trim_blanks(label);
}

void Dialogue::skip_heading() const {
  textio::Text line(256);
  replay_read("(a)", line);
}

// Both written forms put 10 columns before the mask (1 + 4 + 3 + 2 with a number, 1 + 7 + 2 for
// all), which the 10x of the replay format skips.
void Dialogue::mask_line(std::int32_t var, textio::Text& mask) const {
  if (replay()) {
    replay_read_fitting("(10x,11a1)", textio::chars(mask, 1));
  } else if (var == kAllVars) {
    textio::write(kNewLogUnit, "(1x,'Var All',2x,11a1)", textio::chars(mask, 1));
  } else {
    textio::write(kNewLogUnit, "(1x,'Var ',i3,2x,11a1)", var, textio::chars(mask, 1));
  }
}

void LogGroup::keep(std::size_t k) {
  // Only ever shrinks: a k beyond the held slots changes nothing, which lets hold detect the gap.
  if (slots_.size() > k) slots_.resize(k);
}

void LogGroup::hold(std::size_t k, std::string_view fmt, std::span<const textio::Item> items) {
  // line() has already dropped the slots from k on, so a mismatch means a skipped slot: slot 2
  // with only slot 0 held throws.
  if (k != slots_.size())
    throw std::logic_error("answer line for a slot after an empty slot of the group");
  std::string error;
  auto parsed = textio::parsed_format(fmt, &error);
  if (!parsed) textio::detail::fatal("WRITE", kNewLogUnit, {textio::IoStatus::Error, error});
  std::vector<std::string> records;
  RecordCollector sink(records);
  textio::IoResult r = textio::format_write(*parsed, items, sink);
  if (!r.ok()) textio::detail::fatal("WRITE", kNewLogUnit, r);
  // Text left without a line end still becomes a record, so the tail of the answer line is kept.
  if (sink.has_pending()) sink.flush();
  slots_.push_back(std::move(records));
}

void LogGroup::commit() {
  if (!dlg_.replay()) {
    // The records are finished text, written as they stand; values changed since their slot was
    // set have no effect.
    for (const auto& slot : slots_)
      for (const auto& record : slot) textio::write(kNewLogUnit, "(a)", record);
  }
  slots_.clear();
}

}  // namespace tavik
