// series: the reader of data stored by series, with its dialogue, its handling of title lines
// and unreadable lines, the common period and the retention of the series that cover it.
#include "tavik/input/series.h"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "tavik/driver/dialogue.h"
#include "tavik/input/coords.h"
#include "tavik/input/blank.h"
#include "tavik/input/non_finite.h"
#include "tavik/input/series_period.h"
#include "tavik/input/typed_format.h"
#include "tavik/input/variable_set.h"
#include "tavik/input/year_checks.h"
#include "textio/io.h"

namespace tavik {
namespace {

using textio::kConsole;
using textio::Text;

// Failed reads of one series before its format is asked again: the first is its title line,
// the next four are passed over, the sixth is shown with the read-error message.
constexpr int kFailuresBeforeNewFormat = 6;
// Characters of a line compared to tell whether a failed read started on the failing line.
constexpr std::size_t kCompareLength = 512;

bool is_no(const Text& t) { return t.size() > 0 && (t[0] == 'N' || t[0] == 'n'); }

class SeriesReader {
 public:
  SeriesReader(Matrix<float>& x, std::vector<Text>& labels, int data_unit, int list_unit,
               int max_years, int max_vars, char replay_flag, MatrixView<float> coords)
      : x_(x),
        labels_(labels),
        data_unit_(data_unit),
        list_unit_(list_unit),
        max_years_(max_years),
        max_vars_(max_vars),
        dlg_(replay_flag),
        coords_(coords) {}

  int run(int& n_years, int& n_vars, int& first_year);

 private:
  enum class SameYears { Yes, No, Other };

  int series_count();
  SameYears same_years(int count);
  void years_and_format(int start_step);
  void check_length();
  void read_series(int i, SameYears same);
  void ensure_rows(int n);
  Text line_read_last();
  void show_title(int i, SameYears same);
  void show_dropped_values(int i, const Text& first_line, const Text& failing_line);
  void show_passed_over(int i, const Text& line);
  void show_read_error(int i, const Text& line);
  void show_bad_format(int i, const std::string& why);
  void check_read(int i, std::span<const float> values, const textio::ReadNotes& notes);
  void refuse_values_after(int count);
  YearSpan chosen_period(YearSpan common);
  [[noreturn]] void end_of_file();

  Matrix<float>& x_;
  std::vector<Text>& labels_;
  const int data_unit_;
  const int list_unit_;
  const int max_years_;
  const int max_vars_;
  const Dialogue dlg_;
  MatrixView<float> coords_;

  Text format_{kNameLength};
  int first_ = 0;  // years of the series being read (shared by all series after a Y)
  int last_ = 0;
  std::vector<YearSpan> spans_;
};

// Step 1: the number of series.
int SeriesReader::series_count() {
  const Question q{.prompt = "(/1x,'How many time series',t45,'==> ',$)",
                   .replay = "(t35,i5)",
                   .buffer = 4,
                   .offers = kStop};
  const int count =
      dlg_.ask_int(q, "(I4)",
                   [](std::int32_t v) {
                     if (v > 0) return true;
                     textio::write(kConsole, "(/t5,'*** Number of series must be >0 ***')");
                     return false;
                   })
          .value;
  // A replayed count is checked too: the question refuses 0 or less, and the matrix has room
  // for max_vars series only.
  if (count < 1) {
    textio::write(kConsole, "(/t5,'*** Number of series in the answer log must be >0 ***'/)");
    textio::write(list_unit_, "(/t10,'*** Number of series in the answer log must be >0 ***'/)");
    textio::stop_failed(" ");
  }
  if (count > max_vars_) {
    textio::write(kConsole, "(/t5,'*** Number of series too large (>',i5,' series) ***'/)",
                  max_vars_);
    textio::write(list_unit_, "(/t10,'*** Number of series too large (>',i5,' series) ***'/)",
                  max_vars_);
    textio::stop_failed(" ");
  }
  dlg_.log("(1x,'Number of series:',t35,i5)", count);
  return count;
}

// Step 2: whether all series share series 1's years and format.
SeriesReader::SameYears SeriesReader::same_years(int count) {
  Text same(1, "Y");
  if (count > 1) {
    const Question q{.prompt = "(1x,'Same years and data format? Y/N',t45,'==> ',$)",
                     .replay = "(T38,A)",
                     .offers = kNone};
    same = dlg_.ask_char(q).value;
    dlg_.log("(1X,'Same years and format',T38,A)", same);
  }
  if (is_yes(same)) return SameYears::Yes;
  if (is_no(same)) return SameYears::No;
  return SameYears::Other;
}

// A series longer than the matrix ends the run (a replayed length too).
void SeriesReader::check_length() {
  if (last_ - first_ + 1 <= max_years_) return;
  textio::write(kConsole, "(/t5,'*** Series length too long (>',i4,' years) ***'/)", max_years_);
  textio::write(list_unit_, "(/t10,'*** Series length too long (>',i4,' years) ***'/)", max_years_);
  textio::stop_failed(" ");
}

// Steps 4 to 6, from `start_step` (4, or 6 when the format is asked again after failed
// reads); "B" at the format goes back to the last year and from there to the first year. The
// group's three answer lines are written once the format is accepted; a replay reads the
// three in the same order, whatever the start step.
void SeriesReader::years_and_format(int start_step) {
  const Question first_q{.prompt = "(1x,'First year',t45,'==> ',$)",
                         .replay = "(T35,I4)",
                         .buffer = 4,
                         .offers = kStop};
  const Question last_q{.prompt = "(1x,'Last year',t45,'==> ',$)",
                        .replay = "(T35,I4)",
                        .buffer = 4,
                        .offers = kStop | kBack};
  const Question format_q{.prompt = "(1x,'Data format (/ to exit)',t45,'==> ',$)",
                          .replay = "(T35,A)",
                          .buffer = kNameLength,
                          .offers = kStop | kBack};
  LogGroup group(dlg_);
  int step = dlg_.replay() ? 4 : start_step;
  if (step == 6) {
    group.line(0, "(1X,'First year:',T35,I4)", first_);
    group.line(1, "(1x,'Last year:',t35,i4)", last_);
  }
  while (step != 0) {
    if (step == 4) {
      first_ = dlg_.ask_int(first_q, "(I4)", [](std::int32_t v) { return v >= 0; }).value;
      group.line(0, "(1X,'First year:',T35,I4)", first_);
      step = 5;
    } else if (step == 5) {
      const Answer<std::int32_t> a = dlg_.ask_int(last_q, "(I4)", [&](std::int32_t v) {
        return last_year_in_order(dlg_, list_unit_, first_, v);
      });
      if (a.back()) {
        step = 4;
        continue;
      }
      last_ = a.value;
      if (dlg_.replay()) last_year_in_order(dlg_, list_unit_, first_, last_);
      check_length();
      group.line(1, "(1x,'Last year:',t35,i4)", last_);
      step = 6;
    } else {
      const Answer<Text> a = dlg_.ask_text(format_q);
      if (a.back()) {
        step = 5;
        continue;
      }
      format_ = a.value;
      group.line(2, "(1X,'Data format:',T35,A)", format_);
      step = 0;
    }
  }
  group.commit();
}

void SeriesReader::show_title(int i, SameYears same) {
  if (i == 0) {
    textio::write(kConsole, "(/1X,'Data titles:')");
    if (same == SameYears::Yes) textio::write(list_unit_, "(/t10,'Data titles:')");
  }
  textio::write(kConsole, "(1x,a80)", labels_[i]);
  textio::write(list_unit_, "(t10,'Series ',i5,': ',a60)", i + 1, labels_[i]);
}

// A failed read that began before its failing line has dropped the values read up to it.
void SeriesReader::show_dropped_values(int i, const Text& first_line, const Text& failing_line) {
  textio::write(kConsole,
                "(/t5,'*** Series ',i5,': values dropped from this line on ***'/1x,a80/"
                "t5,'*** up to this unreadable line ***'/1x,a80)",
                i + 1, first_line, failing_line);
  textio::write(list_unit_,
                "(/t10,'*** Series ',i5,': values dropped from this line on ***'/t10,a70/"
                "t10,'*** up to this unreadable line ***'/t10,a70)",
                i + 1, first_line, failing_line);
}

// A line passed over in front of a series (a failed read after its title line).
void SeriesReader::show_passed_over(int i, const Text& line) {
  textio::write(kConsole, "(/t5,'*** Series ',i5,': unreadable line passed over ***'/1x,a80)",
                i + 1, line);
  textio::write(list_unit_, "(t10,'*** Series ',i5,': unreadable line passed over: ',a50)", i + 1,
                line);
}

void SeriesReader::show_read_error(int i, const Text& line) {
  textio::write(kConsole, "(/t5,'*** Read format error in series ',i5,' ***'/)", i + 1);
  textio::write(kConsole, "(1x,a80/)", line);
  textio::write(list_unit_, "(/t10,'*** Read format error in series ',i5,' ***')", i + 1);
  textio::write(list_unit_, "(T10,A70/)", line);
}

// A format that cannot take a value (it does not parse, or has no data descriptor) fails
// before it reaches a line, so no line is taken as a title or passed over.
void SeriesReader::show_bad_format(int i, const std::string& why) {
  textio::write(kConsole, "(/t5,'*** Read format error in series ',i5,' ***'/)", i + 1);
  textio::write(kConsole, "(1x,a/)", why);
  textio::write(list_unit_, "(/t10,'*** Read format error in series ',i5,' ***')", i + 1);
  textio::write(list_unit_, "(T10,A/)", why);
}

void SeriesReader::end_of_file() {
  textio::write(kConsole, "(/T5,'*** END OF FILE ENCOUNTERED ***'/)");
  textio::write(list_unit_, "(/T10,'*** END OF FILE ENCOUNTERED ***'/)");
  textio::stop_failed(" ");
}

// The line just read again as text (the file stays after it).
Text SeriesReader::line_read_last() {
  Text line(kCompareLength);
  textio::backspace(data_unit_);
  textio::read(data_unit_, "(A)", line);
  return line;
}

// Reads series i (0-based) into column i: a line that does not read under the format is the
// series' title the first time, is passed over the next four times, and the sixth time the
// format is asked again and reading resumes after the line shown. Each read starts with a
// look at its first line, so that a read failing further on can say which values it dropped.
void SeriesReader::read_series(int i, SameYears same) {
  int failures = 0;
  for (;;) {
    std::string why;
    if (!format_takes_values(format_.trimmed(), &why)) {
      show_bad_format(i, why);
      years_and_format(6);
      failures = 0;
      continue;
    }
    // Blank lines in front of a series hold no values (read, they would be zeros): passed over.
    Text first_line(kCompareLength);
    do {
      if (textio::try_read(data_unit_, "(A)", first_line).status == textio::IoStatus::End)
        end_of_file();
    } while (first_line.is_blank());
    textio::backspace(data_unit_);

    const int n = last_ - first_ + 1;
    ensure_rows(n);
    const std::span<float> values(x_.view().col(i), n > 0 ? static_cast<std::size_t>(n) : 0);
    textio::ReadNotes notes;
    const textio::IoResult r =
        textio::try_read(data_unit_, format_.trimmed(),
                         {.cells = textio::CellRule::Values, .notes = &notes}, values);
    if (r.status == textio::IoStatus::Ok) {
      check_read(i, values, notes);
      return;
    }
    if (r.status == textio::IoStatus::End) end_of_file();
    ++failures;
    const Text line = line_read_last();
    if (!(line == first_line)) show_dropped_values(i, first_line, line);
    if (failures == 1) {
      labels_[i] = line.view();
      show_title(i, same);
    } else if (failures < kFailuresBeforeNewFormat) {
      show_passed_over(i, line);
    } else {
      show_read_error(i, line);
      years_and_format(6);
      failures = 0;
    }
  }
}

// The values of series i, read with `notes`: a blank field is no value (the
// notation would read it as 0: a blank line inside a series would be a line of zeros and move
// every later value), a value must be usable, and the series' last line must hold no value
// beyond its last year (the values of a line are read in order: a line with more values than
// the series has left means the lines do not follow the series' years).
void SeriesReader::check_read(int i, std::span<const float> values,
                              const textio::ReadNotes& notes) {
  const std::string name = "series " + std::to_string(i + 1);
  refuse_blank_fields(
      data_unit_, notes,
      [&](std::size_t k) {
        return name + ", year " + std::to_string(first_ + static_cast<int>(k));
      },
      list_unit_);
  check_read_values(
      data_unit_, notes, values, [&](std::size_t) { return name; }, list_unit_);
  if (notes.next_field.find_first_not_of(" \t") == std::string::npos) return;
  refuse_record(data_unit_, textio::records_before(data_unit_), name,
                "the line holds a value after the series' last year " + std::to_string(last_),
                list_unit_);
}

// After the last of `count` series: a further line that reads as values under the format
// means a series held more lines than its years (every later series was read a line late) or
// the file holds more series than were asked. Blank lines and a line that does not read (the
// title of a series not asked for) end the check.
void SeriesReader::refuse_values_after(int count) {
  Text line(kCompareLength);
  do {
    if (textio::try_read(data_unit_, "(A)", line).status != textio::IoStatus::Ok) return;
  } while (line.is_blank());
  textio::backspace(data_unit_);
  float value = 0.0f;
  textio::ReadNotes notes;
  if (!textio::try_read(data_unit_, format_.trimmed(), {.notes = &notes}, value).ok() ||
      !notes.blank_fields.empty())
    return;
  refuse_record(data_unit_, textio::records_before(data_unit_),
                "after series " + std::to_string(count),
                "a line of values after the last series (a series has more lines than its "
                "years, or the file more series than " +
                    std::to_string(count) + ")",
                list_unit_);
}

// Room for n years in every column: the matrix is as long as the longest series read so far
// (at most the year capacity, which check_length keeps), not the capacity itself.
void SeriesReader::ensure_rows(int n) {
  if (n <= x_.rows()) return;
  Matrix<float> longer;
  longer.resize_for_overwrite(n, x_.cols());
  for (int j = 0; j < x_.cols(); ++j)
    std::copy_n(x_.view().col(j), x_.rows(), longer.view().col(j));
  x_ = std::move(longer);
}

// Steps 7 to 9: the common period, or a period typed by the user.
YearSpan SeriesReader::chosen_period(YearSpan common) {
  const Question okay_q{.prompt = "(/1x,'Is this common period okay? Y/N',t45,'==> ',$)",
                        .replay = "(T38,A)",
                        .offers = kStop};
  Text okay(1);
  for (;;) {
    const Answer<Text> answer = dlg_.ask_char(okay_q);
    okay = answer.value.view();
    if (dlg_.replay() && !is_yes(okay) && !is_no(okay)) {
      // A logged answer that is neither yes nor no: asked on the console, recorded nowhere.
      ask_console(okay_q, okay);
    }
    if (okay.is_blank()) okay = "Y";
    if (is_no(okay) || common_period_has_years(dlg_, list_unit_, common)) break;
  }
  dlg_.log("(1X,'COMMON PERIOD OKAY:',T38,A)", okay);
  if (!is_no(okay)) return common;

  const Question new_first{.prompt = "(t5,'New first year',t45,'==> ',$)",
                           .replay = "(T35,I4)",
                           .buffer = 4,
                           .offers = kStop};
  const Question new_last{.prompt = "(t5,'New last year',t45,'==> ',$)",
                          .replay = "(T35,I4)",
                          .buffer = 4,
                          .offers = kStop | kBack};
  YearSpan chosen;
  LogGroup group(dlg_);
  for (int step = 8; step != 0;) {
    if (step == 8) {
      chosen.first = dlg_.ask_int(new_first, "(I4)").value;
      group.line(0, "(1X,'NEW FIRST YEAR:',T35,I4)", chosen.first);
      step = 9;
    } else {
      const Answer<std::int32_t> a = dlg_.ask_int(new_last, "(I4)", [&](std::int32_t v) {
        return new_period_ok(dlg_, list_unit_, chosen.first, v, max_years_) &&
               period_keeps_series(dlg_, list_unit_, spans_, {chosen.first, v});
      });
      if (a.back()) {
        step = 8;
        continue;
      }
      chosen.last = a.value;
      if (dlg_.replay()) {
        new_period_ok(dlg_, list_unit_, chosen.first, chosen.last, max_years_);
        period_keeps_series(dlg_, list_unit_, spans_, chosen);
      }
      group.line(1, "(1X,'NEW LAST YEAR:',T35,I4)", chosen.last);
      step = 0;
    }
  }
  group.commit();
  return chosen;
}

int SeriesReader::run(int& n_years, int& n_vars, int& first_year) {
  const int count = series_count();
  const SameYears same = same_years(count);
  x_.resize(1, count > 0 ? count : 0);  // grows to the longest series as they are read
  ensure_labels(labels_, count);
  spans_.clear();

  for (int i = 0; i < count; ++i) {
    if (same == SameYears::No) {
      textio::write(list_unit_, "(/T10,'Series ',I3,':')", i + 1);
      textio::write(kConsole, "(/1X,'Series ',I5,':')", i + 1);
      dlg_.heading("(1X,'Series ',I5,':')", i + 1);
    }
    if (i == 0 || same != SameYears::Yes) {
      blank(format_);
      years_and_format(4);
    }
    read_series(i, same);
    spans_.push_back({first_, last_});
    if (same == SameYears::No) {
      textio::write(list_unit_, "(t10,'First year:',t45,i4)", first_);
      textio::write(list_unit_, "(t10,'Last year:',t45,i4)", last_);
      textio::write(list_unit_, "(t10,'Number of years:',t45,i4)", last_ - first_ + 1);
      textio::write(list_unit_, "(t10,'Data format:',t45,a)", format_);
    }
  }

  refuse_values_after(count);

  const YearSpan common = common_period(spans_);
  if (same == SameYears::Yes) {
    textio::write(kConsole, "(/1x,i5,' Series of length ',i4,' read in')", count,
                  last_ - first_ + 1);
    textio::write(list_unit_, "(/t10,'Data type:',t45,'time series')");
    textio::write(list_unit_, "(t10,'First year:',t45,i4)", first_);
    textio::write(list_unit_, "(t10,'Last year:',t45,i4)", last_);
    textio::write(list_unit_, "(t10,'Number of years:',t45,i4)", last_ - first_ + 1);
    textio::write(list_unit_, "(t10,'Data format:',t45,a)", format_);
    textio::write(list_unit_, "(t10,'Number of series:',t45,i4)", count);
  }
  textio::write(kConsole, "(/1x,'Common period is ',i4,'-',i4,2x,i4,' years')", common.first,
                common.last, common.n_years());

  const YearSpan chosen = chosen_period(common);
  const std::vector<int> kept = retain_series(x_.view(), spans_, chosen, labels_, coords_);
  const int n_kept = static_cast<int>(kept.size());
  textio::write(kConsole, "(/1X,'Common period of retained series: ',I4,' - ',I4)", chosen.first,
                chosen.last);
  textio::write(kConsole, "(1X,'Number of retained series: ',I5)", n_kept);
  textio::write(list_unit_, "(/T10,'Common period of retained series: ',I4,' - ',I4)", chosen.first,
                chosen.last);
  textio::write(list_unit_, "(T10,'Number of retained series: ',I5)", n_kept);
  if (n_kept == 0) textio::stop_failed(" ");
  n_vars = n_kept;
  n_years = chosen.n_years();
  first_year = chosen.first;
  return count;
}

}  // namespace

int series(Matrix<float>& x, int& n_years, int& n_vars, int& first_year,
           std::vector<textio::Text>& var_labels, char orientation, int data_unit, int list_unit,
           int max_years, int max_vars, char replay_flag, MatrixView<float> coords) {
  if (orientation != 'c' && orientation != 'C')
    throw std::invalid_argument("series: only the column layout (orientation c) is built");
  SeriesReader reader(x, var_labels, data_unit, list_unit, max_years, max_vars, replay_flag,
                      coords);
  return reader.run(n_years, n_vars, first_year);
}

}  // namespace tavik
