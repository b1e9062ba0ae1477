// untabber: rewrites a tab-delimited numeric table in fixed-width columns under a typed
// row format, after a preview of the table and a copy of its title lines.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "tavik/input/blank.h"
#include "textio/io.h"
#include "textio/refusal.h"
#include "untabber/openit.h"
#include "untabber/snoop.h"

namespace {

constexpr int kInput = 10;   // the tab delimited data file
constexpr int kOutput = 11;  // the detabbed file
constexpr int kNameLength = 40;
constexpr int kFormatLength = 40;
constexpr int kTitleLength = 4805;
constexpr int kMaxColumns = 15000;  // values in a row

bool is_yes(const textio::Text& answer) { return answer[0] == 'Y' || answer[0] == 'y'; }

// Reads one integer free form from the console after `prompt`, asking again after a read
// error. End of console input ends the run.
std::int32_t ask_count(std::string_view prompt) {
  std::int32_t n = 0;
  for (;;) {
    textio::write(textio::kConsole, prompt);
    const textio::IoResult r = textio::try_read_free(textio::kConsole, n);
    if (r.ok()) return n;
    if (r.status == textio::IoStatus::End) textio::detail::fatal("READ", textio::kConsole, r);
  }
}

// The first value as an integer column writes it: truncated toward zero. It is read in 8 bytes,
// so that every whole number within the years' bound keeps its digits (a 4-byte real holds
// those up to 2^24 alone). A value beyond that bound, or not a number, stops the run naming the
// line that holds it: it once became the most negative integer.
std::int32_t integer_column(double v, std::int64_t line, std::string_view file) {
  if (!textio::year_within_limit(v)) {
    textio::refuse_line(
        {std::string(file), line, "value 1 of the row"},
        std::isfinite(v) ? textio::year_beyond_text(v) : textio::unusable_value_text(v),
        {"The first column is written as an integer (a year): answer N to \"Is "
         "the first data column INTEGER?\" to write it as a real"});
  }
  return static_cast<std::int32_t>(v);
}

// A finite number beyond the range of 4-byte reals (1e39) reads as an infinity and would be
// written as one: it is refused, naming the file and the line that ends the row. Only a row
// that holds an infinity is read again, in 8 bytes, to tell such a number from an infinity
// written as such; the row's read began after record `start`. The file steps back over the
// row's own lines for it, so that the cost of a row does not grow with the lines before it.
// (The row itself is read in 4 bytes: a value read in 8 and rounded again to 4 may come out
// one unit off.)
void refuse_beyond_reals(std::span<const float> row, std::int64_t start, std::string_view file) {
  if (std::none_of(row.begin(), row.end(), [](float v) { return std::isinf(v); })) return;
  for (std::int64_t r = textio::records_before(kInput); r > start; --r) textio::backspace(kInput);
  // Values a row leaves unread keep those of the row before, as in the row itself.
  std::vector<double> values(row.begin(), row.end());
  textio::read_free(kInput, {.cells = textio::CellRule::Values}, std::span<double>(values));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    if (std::isinf(row[i]) && std::isfinite(v)) {
      textio::refuse_line(
          {std::string(file), textio::records_before(kInput),
           "value " + std::to_string(i + 1) + " of the row"},
          textio::unusable_value_text(v, std::numeric_limits<float>::max()));
    }
  }
}

void untabber_main() {
  textio::Text input_name(kNameLength);
  textio::Text output_name(kNameLength);
  textio::Text title_answer(1);
  textio::Text row_format(kFormatLength);
  textio::Text integer_answer(1);
  textio::Text title(kTitleLength);
  std::int32_t n_titles = 0;
  std::int32_t n_columns = 0;

  textio::write(textio::kConsole, "(/1X,'Open tab delimited data file')");
  tavik::blank(input_name);
  untabber::openit(input_name, 'O', kInput);

  textio::write(textio::kConsole, "(/1X,'Open output file for detabbed data')");
  tavik::blank(output_name);
  untabber::openit(output_name, 'U', kOutput);

  textio::write(textio::kConsole, "(/1X,'This is what your data looks like:')");
  untabber::snoop(kInput);

  tavik::blank(title_answer);
  textio::write(textio::kConsole, "(/1X,'Is there a title line? Y/N',T45,'==> ',$)");
  textio::read_answer(title_answer);
  if (is_yes(title_answer)) n_titles = ask_count("(1X,'How many title lines?',T45,'==> ',$)");

  // The row is sized to the data; a count outside the row capacity is refused.
  for (;;) {
    n_columns = ask_count("(/1X,'How many columns of data?',T45,'==> ',$)");
    if (n_columns >= 1 && n_columns <= kMaxColumns) break;
    textio::write(textio::kConsole,
                  "(/1X,'*** THE NUMBER OF COLUMNS MUST BE FROM 1 TO ',I5,' ***')", kMaxColumns);
  }
  std::vector<float> row(static_cast<std::size_t>(n_columns), 0.0f);
  textio::write(textio::kConsole, "(1X,'The data will be read in FREE FORM format')");

  textio::write(textio::kConsole,
                "(/1X,'What format shall the data be saved in? You know'/"
                "1X,'a nice FORTRAN format like (10F7.3). Presently,'/"
                "1X,'you can save the first column of data in INTEGER'/"
                "1X,'format (say if you have years in column 1). However,'/"
                "1X,'the other columns MUST be saved in floating point'/"
                "1X,'format, in whatever form you want. Groovy, huh?')");
  tavik::blank(row_format);
  // A format longer than 40 characters is refused and asked again.
  textio::ask_fitting("(/1X,'Enter your groovy format now',T45,'==> ',$)", row_format);
  tavik::blank(integer_answer);
  textio::write(textio::kConsole, "(1X,'Is the first data column INTEGER? Y/N',T45,'==> ',$)");
  textio::read_answer(integer_answer);
  const bool integer_first = is_yes(integer_answer);
  const std::string_view fmt = row_format.trimmed();

  std::int32_t n_rows = 0;
  if (is_yes(title_answer)) {
    for (std::int32_t i = 0; i < n_titles; ++i) {
      tavik::blank(title);
      textio::read(kInput, "(A)", title);
      textio::write(kOutput, "(A)", title);
    }
  }

  for (;;) {
    // A line that breaks the cells of a table (an empty cell, a decimal comma) ends the run,
    // and so does a row that breaks its line: a row of TABs or commas ends at its line end,
    // no line holds more values than a row, and the file does not end inside a row.
    const std::int64_t start = textio::records_before(kInput);
    textio::ReadNotes notes;
    const textio::ReadOptions options{
        .cells = textio::CellRule::Values, .rows = true, .notes = &notes};
    double first_value = 0.0;  // an integer first column
    const textio::IoResult r =
        integer_first
            ? textio::try_read_free(kInput, options, first_value, std::span<float>(row).subspan(1))
            : textio::try_read_free(kInput, options, std::span<float>(row));
    if (r.ok()) {
      if (integer_first) {
        const std::int32_t first =
            integer_column(first_value, notes.record_of(0), input_name.trimmed());
        row[0] = static_cast<float>(first);
        refuse_beyond_reals(row, start, input_name.trimmed());
        textio::write(kOutput, fmt, first, std::span<const float>(row).subspan(1));
      } else {
        refuse_beyond_reals(row, start, input_name.trimmed());
        textio::write(kOutput, fmt, std::span<const float>(row));
      }
      ++n_rows;
    } else if (r.status == textio::IoStatus::End) {
      // Closed first: a write that fails at the close is reported instead of the success.
      textio::close(kInput);
      textio::close(kOutput);
      textio::write(textio::kConsole,
                    "(/1X,'Data file with ',I3,' columns and ',I4,"
                    "' rows has been detabbed'/)",
                    n_columns, n_rows);
      textio::stop(" ");
    } else {
      // The rows are read free form whatever the row format, so no other format could read
      // this row: the run ends on its data (a title line not declared, a word among the
      // numbers) instead of asking for formats without end. Both lines name the line of the
      // file that did not read (the count of rows written is no line of the file once title
      // lines or rows of several lines stand before it).
      const std::int32_t line = textio::shown_record(textio::records_before(kInput));
      textio::write(textio::kConsole, "(/1X,'An error has been encountered reading line: ',I4)",
                    line);
      textio::write(textio::kConsole,
                    "(1X,'*** ',A,', line ',I0,': ',A,'; no row format can mend this line: ',"
                    "'correct the file, or declare its title lines ***')",
                    input_name.trimmed(), line, r.message);
      textio::stop_failed(" ");
    }
  }
}

}  // namespace

int main(int /*argc*/, char** argv) {
  textio::RunOptions options;
  options.press_return_at_end = true;
  options.chdir_to_program = true;
  return textio::run_program(argv[0], options, untabber_main);
}
