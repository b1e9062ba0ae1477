// cases: the reader of data stored casewise, with its dialogue, the free-form probe of every
// case line, the title line and read failures, the common period and the retained years.
#include "tavik/input/cases.h"

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>
#include <string>

#include "tavik/driver/dialogue.h"
#include "tavik/input/coords.h"
#include "tavik/input/non_finite.h"
#include "tavik/input/snoop.h"
#include "tavik/input/typed_format.h"
#include "tavik/input/variable_set.h"
#include "tavik/input/year_checks.h"
#include "textio/io.h"

namespace tavik {
namespace {

using textio::kConsole;
using textio::Text;

// The only number of casewise datasets a variable set can hold.
constexpr int kMaxDatasets = 1;
// Failed reads in a dataset that end the run: the first failing line is the title.
constexpr int kFailuresEndingRun = 2;

bool is_no(const Text& t) { return t.size() > 0 && (t[0] == 'N' || t[0] == 'n'); }

class CaseReader {
 public:
  CaseReader(Matrix<float>& x, Matrix<float>& work, std::vector<Text>& labels, int data_unit,
             int list_unit, int max_years, int max_vars, char replay_flag)
      : x_(x),
        work_(work),
        labels_(labels),
        data_unit_(data_unit),
        list_unit_(list_unit),
        max_years_(max_years),
        max_vars_(max_vars),
        dlg_(replay_flag) {}

  int run(int& n_years, int& n_vars, int& first_year);

 private:
  int dataset_count();
  int variable_count();
  void cases_year_format();
  int beginning_year(const Question& q, bool& back);
  void refuse_long_format();
  void read_dataset();
  bool probe(std::span<float> values);
  void title_line(int c);
  [[noreturn]] void read_error(int c);
  [[noreturn]] void bad_format(const std::string& why);
  [[noreturn]] void end_of_file();
  [[noreturn]] void too_many_datasets();
  [[noreturn]] void too_many_variables();
  [[noreturn]] void too_many_cases();
  void chosen_period(int& first, int& last);
  int kept_variables(int first, int last) const;
  bool keeps_variables(int first, int last) const;

  Question help_question(Question q) {
    q.offers |= kHelp;
    q.help = [this] { skipped_ = snoop(data_unit_); };
    return q;
  }

  Matrix<float>& x_;
  Matrix<float>& work_;
  std::vector<Text>& labels_;
  const int data_unit_;
  const int list_unit_;
  const int max_years_;
  const int max_vars_;
  const Dialogue dlg_;

  int n_vars_ = 0;
  int n_cases_ = 0;
  int first_ = 1;
  YearSpan dataset_;  // the years of the dataset read last, the one that is kept
  Text format_{kNameLength};
  int skipped_ = 0;  // lines skipped at the top of the file in the latest preview
};

void CaseReader::too_many_datasets() {
  textio::write(kConsole, "(/t5,'*** Number of datasets too large (>',i3,' sets) ***'/)",
                kMaxDatasets);
  textio::write(list_unit_, "(/t10,'*** number of datasets too large (>',i3,' sets) ***'/)",
                kMaxDatasets);
  textio::stop_failed(" ");
}

void CaseReader::too_many_variables() {
  textio::write(kConsole, "(/t5,'*** Number of variables too large (>',i5,' variables) ***'/)",
                max_vars_);
  textio::write(list_unit_, "(/t10,'*** Number of variables too large (>',i5,' variables) ***'/)",
                max_vars_);
  textio::stop_failed(" ");
}

void CaseReader::too_many_cases() {
  textio::write(kConsole, "(/T5,'*** Too many cases (>',I4,' cases) ***'/)", max_years_);
  textio::write(list_unit_, "(/T10,'*** Too many cases (>',I4,' cases) ***'/)", max_years_);
  textio::stop_failed(" ");
}

// Step 1. A set holds one dataset; a replayed count other than 1 (an edited log) ends the run,
// as the reader keeps the years and values of one dataset only.
int CaseReader::dataset_count() {
  const Question q{.replay = "(t34,i5)", .buffer = 4, .offers = kStop, .show = [] {
                     textio::write(kConsole,
                                   "(/1x,'How many casewise datasets (max = ',i3,')',"
                                   "t45,'==> ',$)",
                                   kMaxDatasets);
                   }};
  const auto positive = [](std::int32_t v) {
    if (v > 0) return true;
    textio::write(kConsole, "(/t5,'*** Number of datasets must be >0 ***')");
    return false;
  };
  const int count = dlg_.ask_int(q, "(i4)", positive).value;
  if (dlg_.replay() && count < 1) {
    positive(count);
    textio::stop_failed(" ");
  }
  if (count > kMaxDatasets) too_many_datasets();
  dlg_.log("(1x,'Casewise datasets:',t34,i5)", count);
  return count;
}

// Step 3. A replayed count outside 1 to max_vars ends the run too: the matrices have room for
// max_vars variables only.
int CaseReader::variable_count() {
  const Question q = help_question(
      {.replay = "(T35,I4)", .buffer = 4, .offers = kStop, .show = [max = max_vars_] {
         textio::write(kConsole, "(/1x,'How many variables (max = ',i5,')',t45,'==> ',$)", max);
       }});
  const auto positive = [](std::int32_t v) {
    if (v > 0) return true;
    textio::write(kConsole, "(/t5,'*** Number of variables must be >0 ***')");
    return false;
  };
  const int count = dlg_.ask_int(q, "(I4)", positive).value;
  if (dlg_.replay() && count < 1) {
    positive(count);
    textio::stop_failed(" ");
  }
  if (count > max_vars_) too_many_variables();
  dlg_.log("(1X,'Number of variables:',T35,I4)", count);
  return count;
}

// Step 5: a blank first character skips the year (year 1); "B" goes back to step 4.
int CaseReader::beginning_year(const Question& q, bool& back) {
  back = false;
  if (dlg_.replay()) return dlg_.ask_int(q, "(I4)").value;
  for (;;) {
    const Answer<Text> a = dlg_.ask_text(q);
    if (a.back()) {
      back = true;
      return 1;
    }
    if (a.value[0] == ' ') return 1;
    std::int32_t year = 0;
    if (textio::read_buffer(a.value.view(), "(I4)", year).ok()) return year;
  }
}

// Replay: the logged format must fit its field (columns 35-74); a longer one stops the run.
// After a preview the line goes on with "  Lines skipped:" and the count (columns 75-92),
// which are no part of the format.
void CaseReader::refuse_long_format() {
  constexpr std::size_t kFieldEnd = 74;
  constexpr std::string_view kSkippedLabel = "  Lines skipped:";
  constexpr std::size_t kSkippedPart = kSkippedLabel.size() + 2;
  std::string line = dlg_.peek_log_line();
  if (std::string_view(line).substr(std::min(line.size(), kFieldEnd), kSkippedLabel.size()) ==
      kSkippedLabel) {
    const std::size_t n = std::min(kSkippedPart, line.size() - kFieldEnd);
    line.replace(kFieldEnd, n, n, ' ');
  }
  const std::array<textio::Item, 1> items{textio::in_item(format_)};
  dlg_.refuse_long_answer(line, "(T35,A)", items);
}

// Steps 4 to 6, with "B" from the format to the year and from the year to the cases; their
// three answer lines are written together once the format is accepted. The format line also
// records the lines skipped in the latest preview (when there are any), so that a replay reads
// the same lines.
void CaseReader::cases_year_format() {
  const Question cases_q =
      help_question({.prompt = "(1x,'How many cases (H for help)',t45,'==> ',$)",
                     .replay = "(T35,I4)",
                     .buffer = 4,
                     .offers = kStop});
  const Question year_q{.prompt = "(1x,'Enter beginning year <RET> to skip',t45,'==> ',$)",
                        .replay = "(T35,I4)",
                        .buffer = 4,
                        .offers = kStop | kBack};
  const Question format_q =
      help_question({.prompt = "(1x,'Data format (H for help, / to exit)',t45,'==> ',$)",
                     .replay = "(T35,A)",
                     .buffer = kNameLength,
                     .offers = kStop | kBack});
  LogGroup group(dlg_);
  for (int step = 4; step != 0;) {
    if (step == 4) {
      n_cases_ = dlg_.ask_int(cases_q, "(I4)", [](std::int32_t v) { return v >= 0; }).value;
      // A replayed count is checked too: the matrices have room for max_years cases only.
      if (n_cases_ > max_years_) too_many_cases();
      if (n_cases_ < 0) {
        textio::write(kConsole, "(/t5,'*** Number of cases must not be negative ***'/)");
        textio::stop_failed(" ");
      }
      group.line(0, "(1X,'Number of cases:',T35,I4)", n_cases_);
      step = 5;
    } else if (step == 5) {
      first_ = 1;
      bool back = false;
      const int year = beginning_year(year_q, back);
      if (back) {
        step = 4;
        continue;
      }
      first_ = year;
      group.line(1, "(1X,'First year:',T35,I4)", first_);
      step = 6;
    } else if (dlg_.replay()) {
      // The lines skipped in a preview of the run replayed follow its format on the line (a
      // log without them reads 0: nothing skipped).
      refuse_long_format();
      dlg_.replay_read("(T35,A,T91,I2)", format_, skipped_);
      if (skipped_ > 0) skip_lines(data_unit_, skipped_);
      step = 0;
    } else {
      const Answer<Text> a = dlg_.ask_text(format_q);
      if (a.back()) {
        step = 5;
        continue;
      }
      format_ = a.value;
      if (skipped_ > 0)
        group.line(2, "(1X,'Data format:',T35,A,2X,'Lines skipped:',I2)", format_, skipped_);
      else
        group.line(2, "(1X,'Data format:',T35,A)", format_);
      step = 0;
    }
  }
  group.commit();
}

// The free-form probe of the next case: it reads one line (blank lines before it are passed
// over, end of file is a fatal I/O error) and succeeds when that line alone holds n_vars
// values; the file is then stepped back to the line for the formatted read. On failure the
// file stays after the line. A line of values with an empty cell or a decimal comma stops the
// run (a formatted read would take the empty cell as 0).
bool CaseReader::probe(std::span<float> values) {
  const textio::IoResult r = textio::try_read_free(
      data_unit_, {.cells = textio::CellRule::Values, .one_line = true}, values);
  if (r.status == textio::IoStatus::End) textio::detail::fatal("READ", data_unit_, r);
  if (!r.ok()) return false;
  textio::backspace(data_unit_);
  return true;
}

// The first failed read of the dataset: the line is the title (label 1).
void CaseReader::title_line(int c) {
  textio::backspace(data_unit_);
  textio::read(data_unit_, "(A)", labels_[0]);
  if (c == 1) {
    textio::write(kConsole, "(/1X,'Data title:')");
    textio::write(list_unit_, "(T10,'Data title:')");
  }
  textio::write(kConsole, "(1X,A80)", labels_[0]);
  textio::write(list_unit_, "(T10,A70)", labels_[0]);
}

void CaseReader::read_error(int c) {
  Text line(kLabelLength);
  textio::backspace(data_unit_);
  textio::read(data_unit_, "(A)", line);
  textio::write(kConsole, "(/t5,'*** Read format error in case ',i3,' ***'/)", c);
  textio::write(kConsole, "(1X,A80/)", line);
  textio::write(list_unit_, "(/t10,'*** Read format error in case ',i3,' ***'/)", c);
  textio::write(list_unit_, "(T10,A70/)", line);
  textio::rewind(data_unit_);
  textio::stop_failed(" ");
}

// A format that cannot take a value fails before it reaches a line; no line is taken as the
// title or shown as the failing one.
void CaseReader::bad_format(const std::string& why) {
  textio::write(kConsole, "(/t5,'*** Read format error in case ',i3,' ***'/)", 1);
  textio::write(kConsole, "(1x,a/)", why);
  textio::write(list_unit_, "(/t10,'*** Read format error in case ',i3,' ***'/)", 1);
  textio::write(list_unit_, "(T10,A/)", why);
  textio::rewind(data_unit_);
  textio::stop_failed(" ");
}

void CaseReader::end_of_file() {
  textio::write(kConsole, "(/T5,'*** End of file encountered ***'/)");
  textio::write(list_unit_, "(/T10,'*** End of file encountered ***'/)");
  textio::stop_failed(" ");
}

// Reads the cases into rows 0..n_cases-1 of the work matrix.
void CaseReader::read_dataset() {
  work_.resize(n_cases_, n_vars_);
  if (n_cases_ == 0) return;
  std::string why;
  if (!format_takes_values(format_.trimmed(), &why)) bad_format(why);
  std::vector<float> case_values(static_cast<std::size_t>(n_vars_), 0.0f);
  const std::span<float> values(case_values);
  int failures = 0;
  for (int c = 1; c <= n_cases_; ++c) {
    bool probed = probe(values);
    for (;;) {
      if (probed) {
        textio::ReadNotes notes;
        const textio::IoResult r =
            textio::try_read(data_unit_, format_.trimmed(),
                             {.cells = textio::CellRule::Values, .notes = &notes}, values);
        if (r.status == textio::IoStatus::End) end_of_file();
        if (r.ok()) {
          const auto name = [c](std::size_t k) {
            return "variable " + std::to_string(k + 1) + " of case " + std::to_string(c);
          };
          // A blank field (a short line, a column left out) is no value: never a zero.
          refuse_blank_fields(data_unit_, notes, name, list_unit_);
          check_read_values(data_unit_, notes, values, name, list_unit_);
          // The case's year, counted from the beginning year, must be one tavik writes.
          check_written_year({textio::file_name_of(data_unit_), notes.records_before + 1,
                              "case " + std::to_string(c)},
                             static_cast<double>(first_) + c - 1, list_unit_);
          break;
        }
      }
      if (++failures >= kFailuresEndingRun) read_error(c);
      title_line(c);
      probed = true;  // the formatted read is tried again on the next line, without a probe
    }
    for (int v = 0; v < n_vars_; ++v) work_(c - 1, v) = case_values[static_cast<std::size_t>(v)];
  }
}

// The variables that the period first..last keeps: those of the dataset when it covers the
// period whole, none otherwise.
int CaseReader::kept_variables(int first, int last) const {
  return covers(dataset_, {first, last}) ? n_vars_ : 0;
}

// A new period that leaves no variable is refused (asked again, or the end of a replay).
bool CaseReader::keeps_variables(int first, int last) const {
  return period_keeps_variables(dlg_, list_unit_, first, last, kept_variables(first, last));
}

// Steps 7 to 9: the common period kept, or a period typed by the user.
void CaseReader::chosen_period(int& first, int& last) {
  const Question okay_q{.prompt = "(/1x,'Is this common period okay? Y/N',t45,'==> ',$)",
                        .replay = "(T38,A)",
                        .offers = kStop};
  Text okay = dlg_.ask_char(okay_q).value;
  if (okay.is_blank()) okay = "Y";
  dlg_.log("(1X,'Common period okay:',T38,A)", okay);
  if (!is_no(okay)) return;

  const Question new_first{.prompt = "(t5,'New first year',t45,'==> ',$)",
                           .replay = "(T35,I4)",
                           .buffer = 4,
                           .offers = kStop};
  const Question new_last{.prompt = "(t5,'New last year',t45,'==> ',$)",
                          .replay = "(T35,I4)",
                          .buffer = 4,
                          .offers = kStop | kBack};
  LogGroup group(dlg_);
  for (int step = 8; step != 0;) {
    if (step == 8) {
      first = dlg_.ask_int(new_first, "(I4)").value;
      group.line(0, "(1X,'New first year:',T35,I4)", first);
      step = 9;
    } else {
      const Answer<std::int32_t> a = dlg_.ask_int(new_last, "(I4)", [&](std::int32_t v) {
        return new_period_ok(dlg_, list_unit_, first, v, max_years_) && keeps_variables(first, v);
      });
      if (a.back()) {
        step = 8;
        continue;
      }
      last = a.value;
      if (dlg_.replay()) {
        new_period_ok(dlg_, list_unit_, first, last, max_years_);
        keeps_variables(first, last);
      }
      group.line(1, "(1X,'New last year:',T35,I4)", last);
      step = 0;
    }
  }
  group.commit();
}

int CaseReader::run(int& n_years, int& n_vars, int& first_year) {
  const int datasets = dataset_count();
  int common_first = -9999;
  int common_last = 9999;
  for (int d = 1; d <= datasets; ++d) {
    textio::write(kConsole, "(/1X,'Casewise dataset ',I3,':')", d);
    textio::write(list_unit_, "(/T10,'Casewise dataset ',I3,':')", d);
    n_vars_ = variable_count();
    cases_year_format();
    ensure_labels(labels_, std::max(n_vars_, 1));

    dataset_ = {first_, first_ + n_cases_ - 1};
    common_first = std::max(common_first, dataset_.first);
    common_last = std::min(common_last, dataset_.last);
    read_dataset();

    textio::write(kConsole, "(/1X,I3,' Variables and ',I4,' cases read in')", n_vars_, n_cases_);
    textio::write(list_unit_, "(/T10,'Data type:',T45,'Casewise data')");
    textio::write(list_unit_, "(T10,'Data format:',T45,A)", format_);
    if (first_ != 1) textio::write(list_unit_, "(T10,'First year:',T45,I4)", first_);
    textio::write(list_unit_, "(T10,'Number of cases:',T45,I4)", n_cases_);
    textio::write(list_unit_, "(T10,'Number of variables:',T45,I4)", n_vars_);
  }

  textio::write(kConsole, "(/1x,'Common period is ',i4,'-',i4,2x,i4,' cases')", common_first,
                common_last, common_last - common_first + 1);
  chosen_period(common_first, common_last);

  // The dataset is kept when it covers the period, cut to it; otherwise the set is empty.
  n_years = common_last - common_first + 1;
  const int kept = kept_variables(common_first, common_last);
  x_.resize(max_years_, kept);
  const int offset = common_first - dataset_.first;
  for (int v = 0; v < kept; ++v)
    for (int r = 0; r < n_years; ++r) x_(r, v) = work_(offset + r, v);
  n_vars = kept;
  first_year = common_first;
  return n_vars_;
}

}  // namespace

int cases(Matrix<float>& x, Matrix<float>& work, int& n_years, int& n_vars, int& first_year,
          std::vector<textio::Text>& var_labels, char orientation, int data_unit, int list_unit,
          int max_years, int max_vars, char replay_flag) {
  if (orientation != 'c' && orientation != 'C')
    throw std::invalid_argument("cases: only the column layout (orientation c) is built");
  CaseReader reader(x, work, var_labels, data_unit, list_unit, max_years, max_vars, replay_flag);
  return reader.run(n_years, n_vars, first_year);
}

}  // namespace tavik
