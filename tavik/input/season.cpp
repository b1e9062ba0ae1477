// season: the dataset loop of a monthly climate file (formats, masks, header lines, data
// lines), the maximum coverage and common interval, and the retention of the datasets that
// cover the interval.
#include "tavik/input/season.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "tavik/driver/dialogue.h"
#include "tavik/input/climate_formats.h"
#include "tavik/input/climate_mask.h"
#include "tavik/input/coords.h"
#include "tavik/input/non_finite.h"
#include "tavik/input/variable_set.h"
#include "tavik/input/year_checks.h"
#include "textio/io.h"
#include "textio/refusal.h"

namespace tavik {
namespace {

using textio::kConsole;
using textio::Text;

// Header lines allowed in front of a dataset's data.
constexpr int kMaxHeaderLines = 5;
constexpr std::string_view kTooManyVariables =
    "(/T5,'*** TOO MANY CLIMATE VARIABLES (MAX = ',I5,') ***'/)";

bool is_no(const Text& t) { return t[0] == 'N' || t[0] == 'n'; }

class SeasonReader {
 public:
  SeasonReader(int data_unit, int list_unit, int slots, char replay_flag,
               MatrixView<const float> coords, char coord_option, int max_vars)
      : data_unit_(data_unit),
        list_unit_(list_unit),
        dlg_(replay_flag),
        coords_(coords),
        coord_option_(coord_option),
        max_vars_(max_vars),
        max_per_dataset_(std::min(max_vars, slots)),
        slots_(slots) {}

  SeasonResult run(int n_asked, std::vector<Text>& var_labels);

 private:
  std::string dataset_name() const { return "climate dataset " + std::to_string(datasets_.size()); }
  Text same_format(int n_asked);
  bool read_dataset(bool last);
  std::int64_t following_data_line(int next_year);
  void check_data_end(std::int64_t record, std::string_view what, int next_year);
  void start_dataset(const Text& line);
  [[noreturn]] void refuse_values(const Text& line, std::int64_t record, int year) const;
  void finish_dataset(int first_data_year, int n_monthly);
  void common_interval(int lo, int hi, int& first, int& last);
  int new_year(std::string_view prompt, int lo, int hi, int current);
  bool keeps_datasets(int first, int last) const;
  SeasonResult retain(int first, int last);
  template <class... A>
  [[noreturn]] void fail(std::string_view console_fmt, std::string_view list_fmt, const A&... a) {
    textio::write(kConsole, console_fmt, a...);
    textio::write(list_unit_, list_fmt, a...);
    textio::stop_failed(" ");
  }

  const int data_unit_;
  const int list_unit_;
  const Dialogue dlg_;
  MatrixView<const float> coords_;
  const char coord_option_;
  const int max_vars_;
  const int max_per_dataset_;
  const int slots_;

  ClimateFormat format_;
  ClimateMask mask_;
  std::vector<ClimateDataset> datasets_;  // in read order
  std::vector<float> monthly_;            // the monthly values of the dataset being read
};

// Step 1: one format and mask for every dataset? Asked only when more than one is read.
Text SeasonReader::same_format(int n_asked) {
  Text same(1, "y");
  if (dlg_.replay()) {
    dlg_.replay_read("(t38,a)", same);
  } else if (n_asked > 1) {
    const Question q{.prompt = "(/1x,'Same format & climate mask for all? y/n',t45,'==> ',$)",
                     .offers = kNone};
    for (;;) {
      ask_console(q, same);
      if (same.is_blank()) same = "y";
      if (is_yes(same) || is_no(same)) break;
    }
  }
  dlg_.log("(1x,'Same format & climate mask',t38,a)", same);
  textio::write(list_unit_, "(t10,'Same format & climate mask:',t45,a)", same);
  return same;
}

// The first header line of a dataset: its label, its coordinates, and the listing.
void SeasonReader::start_dataset(const Text& line) {
  const int k = static_cast<int>(datasets_.size());
  ClimateDataset& d = datasets_.emplace_back();
  d.label = line.view().substr(0, kLabelLength);
  if (header_coordinates(coord_option_, line, d.longitude, d.latitude)) {
    check_header_point(data_unit_, textio::records_before(data_unit_),
                       "climate dataset " + std::to_string(k + 1), d.longitude, d.latitude,
                       list_unit_);
  } else if (k < coords_.ld()) {
    // Coordinates from a coordinates file (or none): point k belongs to dataset k.
    d.longitude = coords_(k, 0);
    d.latitude = coords_(k, 1);
  }
  if (k == 0) textio::write(list_unit_, "(/T10,'DATA TITLE:')");
  textio::write(list_unit_, "(T10,A)", line.trimmed());
}

// The dataset's output years and its climate variables, year by year.
void SeasonReader::finish_dataset(int first_data_year, int n_monthly) {
  ClimateDataset& d = datasets_.back();
  const int number = static_cast<int>(datasets_.size());
  const MaskYears years = mask_years(mask_, first_data_year, n_monthly);
  d.first_year = years.first_year;
  d.n_years = std::max(years.n_years, 0);
  d.first_mask_position = mask_.first_position;
  if (d.n_years == 0) return;
  if (d.n_years > kClimateRows)
    fail("(/t5,'*** Climate dataset ',i4,' is too long (>',i4,' years) ***'/)",
         "(/t10,'*** Climate dataset ',i4,' is too long (>',i4,' years) ***'/)", number,
         kClimateRows);
  if (mask_.n_variables > max_per_dataset_)
    fail(kTooManyVariables, kTooManyVariables, max_per_dataset_);
  d.n_vars = mask_.n_variables;
  d.block.assign(static_cast<std::size_t>(d.n_years) * d.n_vars, 0.0f);
  std::vector<float> year_values(d.n_vars);
  for (int y = 0; y < d.n_years; ++y) {
    mask_year(mask_, &monthly_[static_cast<std::size_t>(y) * 12], year_values.data());
    for (int v = 0; v < d.n_vars; ++v)
      d.block[static_cast<std::size_t>(v) * d.n_years + y] = year_values[v];
  }
}

// A data line of `year` (line `record` of the file, its text `line`) whose values do not read
// under the dataset's format ends the run, naming the month that does not read and its text (a
// long line's quoted start may not show it), or else quoting the line.
void SeasonReader::refuse_values(const Text& line, std::int64_t record, int year) const {
  const std::string_view format = line_format(format_, line);
  int read_year = 0;
  float months[12];
  textio::ReadNotes notes;
  textio::read_buffer(line.view(), format, {.notes = &notes}, read_year,
                      std::span<float>(months, 12));
  textio::LinePlace place{textio::file_name_of(data_unit_), record, dataset_name()};
  std::string what = textio::quoted_line(line.view());
  if (notes.bad_field && notes.bad_field->value > 0) {
    place.what += ", month " + std::to_string(notes.bad_field->value);
    what = textio::no_number_text(notes.bad_field->text);
  }
  textio::refuse_line(place,
                      "the line of year " + std::to_string(year) + " does not read under " +
                          std::string(format) + ": " + what,
                      {"Write a missing month as -99.9 or leave its field blank: a word such as "
                       "NA or M is no value"},
                      list_unit_);
}

// The line of the data line of `next_year` (the year that follows a dataset's data) when it is
// the next line that is not blank, or 0 (another line, or the end of the file). The file is
// left where it was.
std::int64_t SeasonReader::following_data_line(int next_year) {
  const std::int64_t before = textio::records_before(data_unit_);
  Text line(kClimateLineLength);
  bool end = false;
  do {
    end = textio::try_read(data_unit_, "(a)", line).status == textio::IoStatus::End;
  } while (!end && line.is_blank());
  std::int64_t found = 0;
  if (!end) {
    int year = 0;
    float months[12];
    const bool data = textio::read_buffer(line.view(), line_format(format_, line), year,
                                          std::span<float>(months, 12))
                          .ok();
    if ((data && year == next_year) || data_line_shape(format_, line, next_year))
      found = textio::records_before(data_unit_);
  }
  if (end) textio::backspace(data_unit_);  // clears the end of file without moving
  while (textio::records_before(data_unit_) > before) textio::backspace(data_unit_);
  return found;
}

// A line that ends a dataset's data (line `record`, `what` it is) must not stand before the data
// line of the year that follows, which would be left unread with every line after it (a stray
// empty line, a heading written again in a station file): the run stops naming the line.
void SeasonReader::check_data_end(std::int64_t record, std::string_view what, int next_year) {
  const std::int64_t data_line = following_data_line(next_year);
  if (data_line == 0) return;
  textio::refuse_line(
      {textio::file_name_of(data_unit_), record, dataset_name()},
      std::string(what) + " ends the data before line " +
          std::to_string(textio::shown_record(data_line)) +
          ", which holds the year that follows (" + std::to_string(next_year) + ")",
      {"Remove the blank lines and the lines that are not data lines within a dataset's years: "
       "such a line ends its data, and the years after it would not be read"},
      list_unit_);
}

// Reads one dataset: header lines, then data lines up to the first line that does not read
// (left for the next dataset), a blank line or the end of the file. False when the file ended
// before any data line of this dataset. `last`: the last dataset asked for.
bool SeasonReader::read_dataset(bool last) {
  int headers = 0;
  int n_monthly = 0;
  int first_data_year = 0;
  monthly_.clear();
  Text line(kClimateLineLength);
  Text last_header(kClimateLineLength);  // the header line read last, and its line
  std::int64_t last_header_record = 0;
  for (;;) {
    if (textio::try_read(data_unit_, "(a)", line).status == textio::IoStatus::End) {
      if (n_monthly > 0) break;
      // A header line with no data after it at the end of the file is no dataset.
      if (headers > 0) datasets_.pop_back();
      return false;
    }
    // A blank line never becomes values (its blank fields would read as a year of zeros): it
    // ends the data of a dataset, and in front of a dataset's data it is passed over.
    if (line.is_blank()) {
      if (n_monthly > 0) {
        check_data_end(textio::records_before(data_unit_), "a blank line",
                       first_data_year + n_monthly);
        break;
      }
      continue;
    }
    int year = 0;
    float months[12];
    const ClimateLine kind = read_line(data_unit_, format_, line, year, months);
    // A line after the first of a dataset must hold the year after the line before it.
    const auto refuse_year = [&](const std::string& found) {
      refuse_record(data_unit_, textio::records_before(data_unit_), dataset_name(),
                    textio::year_not_following_text(found, first_data_year + n_monthly),
                    list_unit_);
    };
    if (kind == ClimateLine::NoYear && n_monthly > 0) refuse_year("the year field is blank");
    if (kind == ClimateLine::Data) {
      if (headers == 0) {
        // Without its header line a dataset could not be told from the one before it.
        const int number = static_cast<int>(datasets_.size()) + 1;
        fail("(/t5,'*** Climate dataset ',i4,' has no header line ***'/)",
             "(/t10,'*** Climate dataset ',i4,' has no header line ***'/)", number);
      }
      // A year field of a typed format (or the five columns of a menu format) holds years
      // that tavik's files cannot: such a year would be written as "****".
      check_written_year(textio::line_read(data_unit_, dataset_name()), year, list_unit_);
      for (int m = 0; m < 12; ++m) {
        // A value at or below the missing flag is no data (fill values below it included).
        if (std::isfinite(months[m]) && is_missing_climate(months[m])) continue;
        if (usable_value(months[m])) continue;
        refuse_non_finite(data_unit_, textio::records_before(data_unit_),
                          dataset_name() + ", month " + std::to_string(m + 1), months[m],
                          list_unit_);
      }
      // Each line holds the year after the line before it: a year left out, repeated or out
      // of order would put every later line's values under another year.
      if (n_monthly > 0 && year != first_data_year + n_monthly)
        refuse_year("year " + std::to_string(year) + " found");
      // The line in front of the first data line is a data line too, one whose values do not
      // read, when it holds the year before in its year field and cells where the months
      // stand: it is no header line, and the dataset does not begin a year late.
      if (n_monthly == 0 && data_line_shape(format_, last_header, year - 1))
        refuse_values(last_header, last_header_record, year - 1);
      if (n_monthly == 0) first_data_year = year;
      ++n_monthly;
      monthly_.insert(monthly_.end(), months, months + 12);
      continue;
    }
    if (n_monthly > 0) {
      // A line of the year that follows is a data line whose values do not read (a word such
      // as NA or M for a missing month), not the end of the dataset.
      if (int next = 0; line_year(format_, line, next) && next == first_data_year + n_monthly)
        refuse_values(line, textio::records_before(data_unit_), next);
      // In the last dataset asked for, nothing reads the lines after this one: the data must
      // not go on after it.
      if (last)
        check_data_end(textio::records_before(data_unit_), "a line that does not read as data",
                       first_data_year + n_monthly);
      textio::backspace(data_unit_);
      break;
    }
    ++headers;
    last_header = line;
    last_header_record = textio::records_before(data_unit_);
    if (headers == 1) {
      start_dataset(line);
    } else if (headers > kMaxHeaderLines) {
      // No line reads as data (values between semicolons, a format that does not fit): the
      // file and the line are named before the reader's own stop.
      textio::show_refusal(
          textio::line_read(data_unit_, dataset_name()),
          "over " + std::to_string(kMaxHeaderLines) +
              " lines in front of its data do not read under " +
              std::string(line_format(format_, line)),
          {"A data line holds the year and then the twelve months in the columns of the format, "
           "without TABs, commas or semicolons between them"},
          list_unit_);
      textio::write(kConsole, "(/t5,'*** TOO MANY READ ERRORS IN SERIES #',i3,' ***'/)",
                    static_cast<int>(datasets_.size()));
      textio::pause(" ");
      textio::stop_failed(" ");
    }
  }
  finish_dataset(first_data_year, n_monthly);
  return true;
}

// A common-interval year typed free form, asked until it lies in [lo, hi]. "/" keeps
// `current`.
int SeasonReader::new_year(std::string_view prompt, int lo, int hi, int current) {
  for (;;) {
    textio::write(kConsole, prompt);
    textio::flush_all();
    std::int32_t year = current;
    const textio::IoResult r = textio::try_read_free(kConsole, year);
    if (r.status == textio::IoStatus::End) textio::detail::fatal("READ", kConsole, r);
    if (r.ok() && year >= lo && year <= hi) return year;
  }
}

// True when the dataset has every year of the interval first..last.
bool covers_interval(const ClimateDataset& d, int first, int last) {
  return d.n_years > 0 && last >= first && d.first_year <= first && d.last_year() >= last;
}

// A changed interval that no dataset covers whole is refused (asked again, or the end of a
// replay).
bool SeasonReader::keeps_datasets(int first, int last) const {
  const auto kept = std::count_if(datasets_.begin(), datasets_.end(), [&](const ClimateDataset& d) {
    return covers_interval(d, first, last);
  });
  return period_keeps_variables(dlg_, list_unit_, first, last, static_cast<int>(kept));
}

// Steps 5 and 6: keep or change the common interval; the years in force are logged.
// New years must lie within the maximum coverage lo..hi, and a changed interval must keep a
// dataset.
void SeasonReader::common_interval(int lo, int hi, int& first, int& last) {
  const Question change_q{.prompt = "(/1x,'Change the common interval? Y/N',t45,'==> ',$)",
                          .replay = "(T38,A)",
                          .offers = kNone};
  Text change = dlg_.ask_char(change_q).value;
  if (change.is_blank()) change = "N";
  dlg_.log("(1x,'Change common interval',t38,a)", change);
  if (dlg_.replay()) {
    dlg_.replay_read_fitting("(T35,I4)", first);
    dlg_.replay_read_fitting("(T35,I4)", last);
    // Typed years came in order; after N the logged years are the common interval as it was.
    if (!is_no(change)) {
      last_year_in_order(dlg_, list_unit_, first, last);
      keeps_datasets(first, last);
    }
  } else if (!is_no(change)) {
    do {
      first = new_year("(t5,'New first year: ',$)", lo, hi, first);
      // A last year before the first would leave an interval of no years.
      last = new_year("(t5,'New last year:  ',$)", std::max(lo, first), hi, last);
    } while (!keeps_datasets(first, last));
  }
  dlg_.log("(1x,'Common first year',t35,i4)", first);
  dlg_.log("(1x,'Common last year',t35,i4)", last);
}

// Step 5 of the reader: the datasets that cover the interval, in read order, cut to it.
SeasonResult SeasonReader::retain(int first, int last) {
  SeasonResult out;
  out.first_year = first;
  out.n_years = last - first + 1;
  out.first_mask_position = mask_.first_position;
  textio::write(kConsole, "(1x)");
  for (std::size_t k = 0; k < datasets_.size(); ++k) {
    ClimateDataset& d = datasets_[k];
    if (!covers_interval(d, first, last)) {
      const int number = static_cast<int>(k) + 1;
      textio::write(kConsole, "(1x,'Climate record #',i2,' has been skipped')", number);
      textio::write(kConsole, "(1x,a)", d.label.trimmed());
      textio::write(list_unit_, "(/t10,'Climate record #',i2,' has been skipped')", number);
      textio::write(list_unit_, "(t10,a)", d.label.trimmed());
      continue;
    }
    const int offset = first - d.first_year;
    std::vector<float> cut(static_cast<std::size_t>(out.n_years) * d.n_vars);
    for (int v = 0; v < d.n_vars; ++v)
      for (int r = 0; r < out.n_years; ++r)
        cut[static_cast<std::size_t>(v) * out.n_years + r] = d.at(offset + r, v);
    d.block = std::move(cut);
    d.first_year = first;
    d.n_years = out.n_years;
    out.n_vars += d.n_vars;
    out.kept.push_back(std::move(d));
  }
  const int n_kept = static_cast<int>(out.kept.size());
  textio::write(kConsole, "(1x,'Number of datasets retained:',t43,i3)", n_kept);
  textio::write(list_unit_, "(t10,'Number of datasets retained:',t43,i3)", n_kept);
  if (n_kept == 0) textio::stop_failed(" ");
  // The kept variables must fit the series matrix.
  if (out.n_vars > max_vars_) fail(kTooManyVariables, kTooManyVariables, max_vars_);
  return out;
}

SeasonResult SeasonReader::run(int n_asked, std::vector<Text>& var_labels) {
  const Text same = same_format(n_asked);
  const bool per_dataset = is_no(same);
  for (int d = 1; d <= n_asked; ++d) {
    if (per_dataset) {
      textio::write(kConsole, "(/1x,'Climate dataset ',i2,':'/)", d);
      dlg_.heading("(1x,'Climate dataset ',i2,':')", d);
      textio::write(list_unit_, "(/t10,'Climate dataset ',i2,':')", d);
    }
    if (d == 1 || per_dataset) {
      format_ = ask_format(dlg_, list_unit_, data_unit_);
      mask_ = ask_mask(dlg_, list_unit_, slots_);
    }
    if (!read_dataset(d == n_asked)) break;
  }

  // The start values stand when no dataset has years; the first dataset with years replaces
  // them, since a typed format reads years beyond them.
  int first = -9999;
  int last = 9999;
  int lo = 9999;
  int hi = -9999;
  bool any_years = false;
  for (const ClimateDataset& d : datasets_) {
    if (d.n_years == 0) continue;
    if (!any_years) {
      first = lo = d.first_year;
      last = hi = d.last_year();
    }
    any_years = true;
    lo = std::min(lo, d.first_year);
    hi = std::max(hi, d.last_year());
    first = std::max(first, d.first_year);
    last = std::min(last, d.last_year());
  }
  textio::write(kConsole, "(/1X,'Maximum coverage: ',I4,I5,I5,' years')", lo, hi, hi - lo + 1);
  textio::write(kConsole, "(1X,'Common interval:  ',I4,I5,I5,' years')", first, last,
                last - first + 1);
  // With no dataset read there is no interval to keep or change.
  if (any_years) {
    common_interval(lo, hi, first, last);
    textio::write(list_unit_, "(/t10,'Common first year:',t42,i4)", first);
    textio::write(list_unit_, "(t10,'Common last year:',t42,i4)", last);
  }

  const int n_read = static_cast<int>(datasets_.size());
  SeasonResult out = retain(first, last);
  out.n_read = n_read;
  ensure_labels(var_labels, static_cast<int>(out.kept.size()));
  for (std::size_t j = 0; j < out.kept.size(); ++j) var_labels[j] = out.kept[j].label.view();
  return out;
}

}  // namespace

SeasonResult season(std::vector<Text>& var_labels, int data_unit, int list_unit,
                    int slots_per_dataset, int n_asked, char replay_flag,
                    MatrixView<const float> coords, char coord_option, int max_vars) {
  SeasonReader reader(data_unit, list_unit, slots_per_dataset, replay_flag, coords, coord_option,
                      max_vars);
  return reader.run(n_asked, var_labels);
}

}  // namespace tavik
