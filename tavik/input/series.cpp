// series: the reader of data stored by series, with its dialogue, its handling of title lines
// and unreadable lines, the common period and the retention of the series that cover it.
#include "tavik/input/series.h"

#include <span>
#include <stdexcept>

#include "tavik/input/ask.h"
#include "tavik/input/series_period.h"
#include "tavik/input/variable_set.h"
#include "textio/io.h"

namespace tavik {
namespace {

using textio::kConsole;
using textio::Text;

// Failed reads of one series before its format is asked again: the first is its title line,
// the next four are passed over, the sixth is shown with the read-error message.
constexpr int kFailuresBeforeNewFormat = 6;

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
        replay_(ask::is_replay(replay_flag)),
        coords_(coords) {}

  void run(int& n_years, int& n_vars, int& first_year);

 private:
  enum class SameYears { Yes, No, Other };

  int series_count();
  SameYears same_years(int count);
  void years_and_format(int start_step);
  void replay_years_and_format();
  void check_length();
  void read_series(int i, SameYears same);
  void show_title(int i, SameYears same);
  void show_passed_over(int i);
  void show_read_error(int i);
  YearSpan chosen_period(YearSpan common);
  [[noreturn]] void end_of_file();

  Matrix<float>& x_;
  std::vector<Text>& labels_;
  const int data_unit_;
  const int list_unit_;
  const int max_years_;
  const int max_vars_;
  const bool replay_;
  MatrixView<float> coords_;

  Text answer_{4};
  Text format_{kNameLength};
  int first_ = 0;  // years of the series being read (shared by all series after a Y)
  int last_ = 0;
  std::vector<YearSpan> spans_;
};

// Step 1: the number of series.
int SeriesReader::series_count() {
  int count = 0;
  if (replay_) {
    ask::replay_line("(t35,i5)", count);
  } else {
    for (;;) {
      ask::prompt("(/1x,'How many time series',t45,'==> ',$)", answer_);
      if (ask::first_is(answer_, '/')) textio::stop(" ");
      if (!textio::read_buffer(answer_.view(), "(I4)", count).ok()) continue;
      if (count > 0) break;
      textio::write(kConsole, "(/t5,'*** Number of series must be >0 ***')");
    }
  }
  // A replayed count is checked too: the matrix has room for max_vars series only.
  if (count > max_vars_) {
    textio::write(kConsole, "(/t5,'*** Number of series too large (>',i5,' series) ***'/)",
                  max_vars_);
    textio::write(list_unit_, "(/t10,'*** Number of series too large (>',i5,' series) ***'/)",
                  max_vars_);
    textio::stop(" ");
  }
  if (!replay_) ask::log_line("(1x,'Number of series:',t35,i5)", count);
  return count;
}

// Step 2: whether all series share series 1's years and format.
SeriesReader::SameYears SeriesReader::same_years(int count) {
  Text same(1, "Y");
  if (count > 1) {
    if (replay_) {
      ask::replay_line("(T38,A)", same);
    } else {
      ask::prompt("(1x,'Same years and data format? Y/N',t45,'==> ',$)", same);
      ask::log_line("(1X,'Same years and format',T38,A)", same);
    }
  }
  if (ask::first_is(same, 'Y', 'y')) return SameYears::Yes;
  if (ask::first_is(same, 'N', 'n')) return SameYears::No;
  return SameYears::Other;
}

// A series longer than the matrix ends the run.
void SeriesReader::check_length() {
  if (last_ - first_ + 1 <= max_years_) return;
  textio::write(kConsole, "(/t5,'*** Series length too long (>',i4,' years) ***'/)",
                max_years_);
  textio::write(list_unit_, "(/t10,'*** Series length too long (>',i4,' years) ***'/)",
                max_years_);
  textio::stop(" ");
}

// Steps 4 to 6 on the console, from `start_step` (4, or 6 when the format is asked again);
// "B" at the format goes back to the last year and from there to the first year. The group's
// three answer lines are written once the format is accepted.
void SeriesReader::years_and_format(int start_step) {
  int step = start_step;
  while (step != 0) {
    if (step == 4) {
      ask::prompt("(1x,'First year',t45,'==> ',$)", answer_);
      if (ask::first_is(answer_, '/')) textio::stop(" ");
      int year = 0;
      if (!textio::read_buffer(answer_.view(), "(I4)", year).ok() || year < 0) continue;
      first_ = year;
      step = 5;
    } else if (step == 5) {
      ask::prompt("(1x,'Last year',t45,'==> ',$)", answer_);
      if (ask::first_is(answer_, '/')) textio::stop(" ");
      if (ask::first_is(answer_, 'B', 'b')) {
        step = 4;
        continue;
      }
      int year = 0;
      if (!textio::read_buffer(answer_.view(), "(I4)", year).ok()) continue;
      last_ = year;
      check_length();
      step = 6;
    } else {
      ask::prompt("(1x,'Data format (/ to exit)',t45,'==> ',$)", format_);
      if (ask::first_is(format_, '/')) textio::stop(" ");
      if (ask::first_is(format_, 'B', 'b')) {
        step = 5;
        continue;
      }
      step = 0;
    }
  }
  if (replay_) return;
  ask::log_line("(1X,'First year:',T35,I4)", first_);
  ask::log_line("(1x,'Last year:',t35,i4)", last_);
  ask::log_line("(1X,'Data format:',T35,A)", format_);
}

void SeriesReader::replay_years_and_format() {
  ask::replay_line("(T35,I4)", first_);
  ask::replay_line("(T35,I4)", last_);
  format_.fill_blank();
  ask::replay_line("(T35,A)", format_);
  check_length();
}

void SeriesReader::show_title(int i, SameYears same) {
  if (i == 0) {
    textio::write(kConsole, "(/1X,'Data titles:')");
    if (same == SameYears::Yes) textio::write(list_unit_, "(/t10,'Data titles:')");
  }
  textio::write(kConsole, "(1x,a80)", labels_[i]);
  textio::write(list_unit_, "(t10,'Series ',i5,': ',a60)", i + 1, labels_[i]);
}

// A line passed over in front of a series (a failed read after its title line).
void SeriesReader::show_passed_over(int i) {
  Text line(kLabelLength);
  textio::backspace(data_unit_);
  textio::read(data_unit_, "(A)", line);
  textio::write(kConsole, "(/t5,'*** Series ',i5,': unreadable line passed over ***'/1x,a80)",
                i + 1, line);
  textio::write(list_unit_, "(t10,'*** Series ',i5,': unreadable line passed over: ',a50)",
                i + 1, line);
}

void SeriesReader::show_read_error(int i) {
  Text line(kLabelLength);
  textio::backspace(data_unit_);
  textio::read(data_unit_, "(A)", line);
  textio::write(kConsole, "(/t5,'*** Read format error in series ',i5,' ***'/)", i + 1);
  textio::write(kConsole, "(1x,a80/)", line);
  textio::write(list_unit_, "(/t10,'*** Read format error in series ',i5,' ***')", i + 1);
  textio::write(list_unit_, "(T10,A70/)", line);
}

void SeriesReader::end_of_file() {
  textio::write(kConsole, "(/T5,'*** END OF FILE ENCOUNTERED ***'/)");
  textio::write(list_unit_, "(/T10,'*** END OF FILE ENCOUNTERED ***'/)");
  textio::stop(" ");
}

// Reads series i (0-based) into column i: a line that does not read under the format is the
// series' title the first time, is passed over the next four times, and the sixth time the
// format is asked again and reading resumes after the line shown.
void SeriesReader::read_series(int i, SameYears same) {
  int failures = 0;
  for (;;) {
    const int n = last_ - first_ + 1;
    const std::span<float> values(x_.view().col(i), n > 0 ? static_cast<std::size_t>(n) : 0);
    const textio::IoResult r = textio::try_read(data_unit_, format_.trimmed(), values);
    if (r.status == textio::IoStatus::Ok) return;
    if (r.status == textio::IoStatus::End) end_of_file();
    ++failures;
    if (failures == 1) {
      labels_[i].fill_blank();
      textio::backspace(data_unit_);
      textio::read(data_unit_, "(A)", labels_[i]);
      show_title(i, same);
    } else if (failures < kFailuresBeforeNewFormat) {
      show_passed_over(i);
    } else {
      show_read_error(i);
      if (replay_) {
        // The interactive run logged the group it asked again; take it from the log.
        replay_years_and_format();
      } else {
        years_and_format(6);
      }
      failures = 0;
    }
  }
}

// Steps 7 to 9: the common period, or a period typed by the user.
YearSpan SeriesReader::chosen_period(YearSpan common) {
  Text okay(1);
  bool asked = false;
  if (replay_) {
    ask::replay_line("(T38,A)", okay);
  }
  if (!replay_ || !(ask::first_is(okay, 'Y', 'y') || ask::first_is(okay, 'N', 'n'))) {
    ask::prompt("(/1x,'Is this common period okay? Y/N',t45,'==> ',$)", okay);
    if (ask::first_is(okay, '/')) textio::stop(" ");
    if (okay.is_blank()) okay = "Y";
    asked = true;
  }
  if (asked && !replay_) ask::log_line("(1X,'COMMON PERIOD OKAY:',T38,A)", okay);
  if (!ask::first_is(okay, 'N', 'n')) return common;

  YearSpan chosen;
  if (replay_) {
    ask::replay_line("(T35,I4)", chosen.first);
    ask::replay_line("(T35,I4)", chosen.last);
    return chosen;
  }
  int step = 8;
  while (step != 0) {
    answer_ = "    ";
    if (step == 8) {
      ask::prompt("(t5,'New first year',t45,'==> ',$)", answer_);
      if (ask::first_is(answer_, '/')) textio::stop(" ");
      if (!textio::read_buffer(answer_.view(), "(I4)", chosen.first).ok()) continue;
      step = 9;
    } else {
      ask::prompt("(t5,'New last year',t45,'==> ',$)", answer_);
      if (ask::first_is(answer_, '/')) textio::stop(" ");
      if (ask::first_is(answer_, 'B', 'b')) {
        step = 8;
        continue;
      }
      if (!textio::read_buffer(answer_.view(), "(I4)", chosen.last).ok()) continue;
      step = 0;
    }
  }
  ask::log_line("(1X,'NEW FIRST YEAR:',T35,I4)", chosen.first);
  ask::log_line("(1X,'NEW LAST YEAR:',T35,I4)", chosen.last);
  return chosen;
}

void SeriesReader::run(int& n_years, int& n_vars, int& first_year) {
  const int count = series_count();
  const SameYears same = same_years(count);
  x_.resize(max_years_, count > 0 ? count : 0);
  ensure_labels(labels_, count);
  spans_.clear();

  for (int i = 0; i < count; ++i) {
    if (same == SameYears::No) {
      textio::write(list_unit_, "(/T10,'Series ',I3,':')", i + 1);
      textio::write(kConsole, "(/1X,'Series ',I5,':')", i + 1);
      if (replay_) {
        Text heading(kLabelLength);
        ask::replay_line("(A)", heading);
      } else {
        ask::log_line("(1X,'Series ',I5,':')", i + 1);
      }
    }
    if (i == 0 || same != SameYears::Yes) {
      if (replay_) {
        replay_years_and_format();
      } else {
        format_.fill_blank();
        years_and_format(4);
      }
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
  textio::write(kConsole, "(/1X,'Common period of retained series: ',I4,' - ',I4)",
                chosen.first, chosen.last);
  textio::write(kConsole, "(1X,'Number of retained series: ',I5)", n_kept);
  textio::write(list_unit_, "(/T10,'Common period of retained series: ',I4,' - ',I4)",
                chosen.first, chosen.last);
  textio::write(list_unit_, "(T10,'Number of retained series: ',I5)", n_kept);
  if (n_kept == 0) textio::stop(" ");
  n_vars = n_kept;
  n_years = chosen.n_years();
  first_year = chosen.first;
}

}  // namespace

void series(Matrix<float>& x, int& n_years, int& n_vars, int& first_year,
            std::vector<textio::Text>& var_labels, char orientation, int data_unit,
            int list_unit, int max_years, int max_vars, char replay_flag,
            MatrixView<float> coords) {
  if (orientation != 'c' && orientation != 'C')
    throw std::invalid_argument("series: only the column layout (orientation c) is built");
  SeriesReader reader(x, var_labels, data_unit, list_unit, max_years, max_vars, replay_flag,
                      coords);
  reader.run(n_years, n_vars, first_year);
}

}  // namespace tavik
