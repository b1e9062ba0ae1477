// The monthly climate data formats: the format menu of a dataset, the conversion of a data
// line under its format, and the header-line coordinate layouts.
#include "tavik/input/climate_formats.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tavik/input/climate_mask.h"
#include "tavik/input/snoop.h"
#include "textio/format.h"
#include "textio/io.h"

namespace tavik {
namespace {

using textio::kConsole;
using textio::Text;

// Answer line and listing line of the format of built-in options 1 to 4.
struct BuiltInTexts {
  std::string_view answer;
  std::string_view listing;
};
constexpr BuiltInTexts kBuiltIn[4] = {
    {"(1x,'Selected data format:',t35,'(i4/i5,12f5.1)')",
     "(t10,'Selected data format:',t45,'(i4/i5,12f5.1)')"},
    {"(1x,'Selected data format:',t35,'(i4/i5,12f5.2)')",
     "(t10,'Selected data format:',t45,'(i4/i5,12f5.2)')"},
    {"(1x,'Selected data format:',t35,'(i4/i5,12f6.1)')",
     "(t10,'Selected data format:',t45,'(i4/i5,12f6.1)')"},
    {"(1x,'Selected data format:',t35,'(i5,2x,12f5.1)')",
     "(t10,'Selected data format:',t45,'(i5,2x,12f5.1)')"},
};

// Data-line formats of options 1 to 3: year in columns 1-4, or in columns 1-5 when column 1
// is blank.
constexpr std::string_view kFourDigitYear[3] = {"(i4,12f5.1)", "(i4,12f5.2)", "(i4,12f6.1)"};
constexpr std::string_view kFiveColumnYear[3] = {"(i5,12f5.1)", "(i5,12f5.2)", "(i5,12f6.1)"};
constexpr std::string_view kGissFormat = "(i5,2x,12f5.1)";

// Reads one header field; no error branch.
float header_field(const Text& line, std::size_t first, std::size_t last, std::string_view fmt) {
  float v = 0.0f;
  const textio::IoResult r = textio::read_buffer(line.sub(first, last), fmt, v);
  if (!r.ok()) textio::detail::fatal("READ", textio::kBufferText, r);
  return v;
}

// The columns of the fields a format reads from a line: a read of a blank line under it is
// told each field it takes.
class FieldColumns final : public textio::RecordSource {
 public:
  explicit FieldColumns(std::size_t length) : blank_(length, ' ') {}
  bool next(std::string_view& record) override {
    if (given_) return false;
    given_ = true;
    record = blank_;
    return true;
  }
  bool watches_fields() const override { return true; }
  void took_field(const textio::TakenField& field) override { fields.push_back(field); }
  std::vector<textio::TakenField> fields;

 private:
  std::string blank_;
  bool given_ = false;
};

// The year field and the twelve monthly fields of a data line under `fmt`, as far as they lie
// within a line of `length` characters; empty when the format does not read them from one line.
std::vector<textio::TakenField> data_fields(std::string_view fmt, std::size_t length) {
  std::string error;
  const std::shared_ptr<const textio::Format> f = textio::parsed_format(fmt, &error);
  if (!f) return {};
  std::int32_t year = 0;
  float months[12] = {};
  const std::array<textio::Item, 2> items{textio::in_item(year),
                                          textio::in_item(std::span<float>(months))};
  FieldColumns columns(length);
  if (!textio::format_read(*f, items, columns).ok()) return {};
  return std::move(columns.fields);
}

}  // namespace

ClimateFormat ask_format(const Dialogue& dlg, int list_unit, int data_unit) {
  int skipped = -1;  // lines skipped in the latest preview; -1: no preview shown
  const Question menu{
      .before = "(/1x,'Some possible climate data formats are:')",
      .prompt = "(3x,'1. (i4/i5,12f5.1) e.g. Temperature'/"
                "3x,'2. (i4/i5,12f5.2) e.g. Precipitation'/"
                "3x,'3. (i4/i5,12f6.1) e.g. Sealevel pressure'/"
                "3x,'4. (i5,2x,12f5.1) giss Temperature data'/"
                "3x,'5. (enter your own?) e.g. any monthly data'/"
                "3x,'Enter format number (h for help)',t45,'==> ',$)",
      .replay = "(t38,a)",
      .offers = kHelp,
      .help = [data_unit, &skipped] { skipped = snoop(data_unit); }};
  ClimateFormat f;

  if (dlg.replay()) {
    // A preview shown in the run replayed rewound the file and skipped lines: its count
    // follows the option on the line (blank in a log without a preview: the file stays put).
    Text skip_field(2);
    dlg.replay_read("(t38,a,t55,a2)", f.option, skip_field);
    if (!skip_field.trimmed().empty()) {
      const textio::IoResult r = textio::read_buffer(skip_field.view(), "(i2)", skipped);
      if (!r.ok()) textio::detail::fatal("READ", textio::kBufferText, r);
      skip_lines(data_unit, skipped);
    }
    dlg.replay_read_fitting("(t35,a)", f.typed);
    textio::write(list_unit, "(t10,'Climate format option:',t45,a)", f.option);
    // Listed as the interactive run listed it.
    if (f.built_in())
      textio::write(list_unit, "(t10,'Selected data format:',t45,a)", f.typed.trimmed());
    else
      textio::write(list_unit, "(t10,'User defined format:',t45,a)", f.typed.trimmed());
    return f;
  }

  f.option = dlg.ask_char(menu).value.view();
  // The lines skipped in a preview follow the option, so that a replay rewinds and skips
  // the same lines (also at a later dataset, where the preview moved the file back).
  if (skipped >= 0)
    dlg.log("(1x,'Climate format option:',t38,a,2x,'Lines skipped:',i2)", f.option, skipped);
  else
    dlg.log("(1x,'Climate format option:',t38,a)", f.option);
  textio::write(list_unit, "(t10,'Climate format option:',t45,a)", f.option);
  if (f.built_in()) {
    const BuiltInTexts& t = kBuiltIn[f.option[0] - '1'];
    dlg.log(t.answer);
    textio::write(list_unit, t.listing);
  } else {
    const Question own{.prompt = "(/t5,'Enter your own format',t45,'==> ',$)",
                       .buffer = kClimateFormatLength,
                       .offers = kNone};
    ask_console(own, f.typed);
    dlg.log("(1x,'User defined format:',t35,a)", f.typed);
    textio::write(list_unit, "(t10,'User defined format:',t45,a)", f.typed.trimmed());
  }
  return f;
}

std::string_view line_format(const ClimateFormat& format, const Text& line) {
  const char option = format.option[0];
  if (option == '4') return kGissFormat;
  if (option >= '1' && option <= '3') {
    const int k = option - '1';
    return line[0] == ' ' ? kFiveColumnYear[k] : kFourDigitYear[k];
  }
  return format.typed.trimmed();
}

ClimateLine read_line(int unit, const ClimateFormat& format, const Text& line, int& year,
                      float* months) {
  textio::backspace(unit);
  const std::int64_t before = textio::records_before(unit);
  textio::ReadNotes notes;
  const textio::IoResult r = textio::try_read(unit, line_format(format, line),
                                              {.cells = textio::CellRule::Values, .notes = &notes},
                                              year, std::span<float>(months, 12));
  // Back to the line after this one when the format read on (an end of file met counts as
  // one more step back).
  const std::int64_t taken = textio::records_before(unit) - before;
  for (std::int64_t k = r.status == textio::IoStatus::End ? 0 : 1; k < taken; ++k)
    textio::backspace(unit);
  if (!r.ok() || taken > 1) return ClimateLine::Header;
  // The notation reads a blank field as 0: a blank month is a value not there.
  for (const textio::BlankField& b : notes.blank_fields) {
    if (b.value == 0) return ClimateLine::NoYear;
    months[b.value - 1] = kMissingClimate;
  }
  return ClimateLine::Data;
}

bool line_year(const ClimateFormat& format, const Text& line, int& year) {
  textio::ReadNotes notes;
  return textio::read_buffer(line.view(), line_format(format, line), {.notes = &notes}, year)
             .ok() &&
         notes.blank_fields.empty();
}

bool data_line_shape(const ClimateFormat& format, const Text& line, int year) {
  const std::vector<textio::TakenField> fields =
      data_fields(line_format(format, line), line.size());
  if (fields.size() != 13) return false;
  // Each field holds one cell, and nothing stands between the fields.
  const std::string_view text = line.view();
  std::array<std::string_view, 13> cell{};
  std::size_t from = 0;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const textio::TakenField& f = fields[k];
    if (f.at < from ||
        text.substr(from, f.at - from).find_first_not_of(' ') != std::string_view::npos)
      return false;
    const std::string_view c = textio::trim_blanks(text.substr(f.at, f.end - f.at));
    cell[k] = c.substr(std::min(c.find_first_not_of(' '), c.size()));
    if (cell[k].empty() || cell[k].find(' ') != std::string_view::npos) return false;
    from = f.end;
  }
  std::int32_t field_year = 0;
  return textio::read_buffer(cell[0], "(i12)", field_year).ok() && field_year == year;
}

bool header_coordinates(char coord_option, const Text& line, float& longitude, float& latitude) {
  switch (coord_option) {
    case '1':  // van der Schrier scPDSI
      latitude = header_field(line, 35, 39, "(f5.1)");
      longitude = header_field(line, 44, 49, "(f6.1)");
      return true;
    case '2':  // Kap_ERSST_HadISST SST
      latitude = header_field(line, 0, 7, "(f8.4)");
      longitude = header_field(line, 8, 16, "(f9.4)");
      return true;
    case '3':  // Dai PDSI headers from RMV prog
      latitude = header_field(line, 0, 8, "(f9.2)");
      longitude = header_field(line, 9, 16, "(f8.2)");
      return true;
    default:
      return false;
  }
}

}  // namespace tavik
