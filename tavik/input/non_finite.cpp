// Values in tavik's input files that cannot be taken as data: found and refused.
#include "tavik/input/non_finite.h"

#include <cmath>

#include "textio/io.h"
#include "textio/refusal.h"
#include "textio/value_limit.h"

namespace tavik {

void refuse_record(int unit, std::int64_t record, std::string_view what, std::string_view why,
                   int list_unit) {
  // The empty braces stand where other callers of refuse_line, such as refuse_values in
  // season.cpp, pass their advice lines.
  textio::refuse_line({textio::file_name_of(unit), record, std::string(what)}, why, {},
                      list_unit);
}

// A caller with a missing flag tests for it first, as read_dataset does, so that a very low fill
// value counts as missing and is not refused here.
bool usable_value(float value) { return textio::within_data_limit(value); }

void refuse_non_finite(int unit, std::int64_t record, std::string_view series, float value,
                       int list_unit) {
  refuse_record(unit, record, series, textio::unusable_value_text(value), list_unit);
}

void check_read_values(int unit, const textio::ReadNotes& notes, std::span<const float> values,
                       const std::function<std::string(std::size_t)>& series, int list_unit) {
  // The bound is tested before values[k] is read, so an empty span ends with k at 0 and passes.
  std::size_t k = 0;
  while (k < values.size() && usable_value(values[k])) ++k;
  if (k == values.size()) return;
  // `series` is called only here, so no name is built for values that pass.
  refuse_non_finite(unit, notes.record_of(k), series(k), values[k], list_unit);
}

void refuse_blank_fields(int unit, const textio::ReadNotes& notes,
                         const std::function<std::string(std::size_t)>& series, int list_unit) {
  if (notes.blank_fields.empty()) return;
  const textio::BlankField& b = notes.blank_fields.front();
  // b.record counts from 0 within the read: with 4 records before it, b.record 2 gives record 7.
  refuse_record(unit, notes.records_before + static_cast<std::int64_t>(b.record) + 1,
                series(b.value), "the field is blank where a value stands (a blank is not a zero)",
                list_unit);
}

}  // namespace tavik
