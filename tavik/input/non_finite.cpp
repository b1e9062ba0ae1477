// Values in tavik's input files that cannot be taken as data: found and refused.
#include "tavik/input/non_finite.h"

#include <cmath>
#include <vector>

#include "textio/io.h"
#include "textio/refusal.h"
#include "textio/value_limit.h"

namespace tavik {

void refuse_record(int unit, std::int64_t record, std::string_view what, std::string_view why,
                   int list_unit) {
  textio::refuse_line({textio::file_name_of(unit), record, std::string(what)}, why, {},
                      list_unit);
}

bool usable_value(float value) { return textio::within_data_limit(value); }

void refuse_non_finite(int unit, std::int64_t record, std::string_view series, float value,
                       int list_unit) {
  refuse_record(unit, record, series, textio::unusable_value_text(value), list_unit);
}

void check_read_values(int unit, std::int64_t start, std::string_view format,
                       std::span<const float> values,
                       const std::function<std::string(std::size_t)>& series, int list_unit) {
  std::size_t k = 0;
  while (k < values.size() && usable_value(values[k])) ++k;
  if (k == values.size()) return;
  // A read ends in the record of its last value: the same read of values 0..k, made again
  // from the record where it began, ends in the record of value k.
  textio::rewind(unit);
  textio::Text skipped(1);
  for (std::int64_t r = 0; r < start; ++r) textio::read(unit, "(a)", skipped);
  std::vector<float> again(k + 1);
  if (format.empty())
    textio::read_free(unit, std::span<float>(again));
  else
    textio::read(unit, format, std::span<float>(again));
  refuse_non_finite(unit, textio::records_before(unit), series(k), values[k], list_unit);
}

void refuse_blank_fields(int unit, std::int64_t start, const textio::ReadNotes& notes,
                         const std::function<std::string(std::size_t)>& series, int list_unit) {
  if (notes.blank_fields.empty()) return;
  const textio::BlankField& b = notes.blank_fields.front();
  refuse_record(unit, start + static_cast<std::int64_t>(b.record) + 1, series(b.value),
                "the field is blank where a value stands (a blank is not a zero)", list_unit);
}

}  // namespace tavik
