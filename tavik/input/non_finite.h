// Values in tavik's input files that cannot be taken as data: NaN and the infinities (which the
// text layer reads as values), numbers too large for the arithmetic (fill values such as 1e30),
// and blank fields (which the notation reads as 0): found and refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "textio/format.h"

namespace tavik {

// Ends the run early on its data (exit status 3) after the console line
// " *** <file>, line <n>, <what>: <why> ***" and the same text from column 10 of the listing
// on `list_unit` (none when it is 0 or less; tavik's listing is unit 6): textio::refuse_line.
// <file> is the file open on `unit`, <n> its record `record`; `what` names what the line
// holds ("series 3", "point 12").
[[noreturn]] void refuse_record(int unit, std::int64_t record, std::string_view what,
                                std::string_view why, int list_unit);

// True when `value` can be taken as data: a finite number within the magnitude the arithmetic
// allows (textio::kLargestDataMagnitude).
bool usable_value(float value);

// Refuses (refuse_record) a value that is not usable with textio::unusable_value_text: "NaN is
// not a finite number" (Infinity, -Infinity), or "1.0000E+30 is too large a value (largest
// magnitude 1.0E+15)".
[[noreturn]] void refuse_non_finite(int unit, std::int64_t record, std::string_view series,
                                    float value, int list_unit);

// After a read of `values` from `unit` that noted `notes`: the first value that is not usable
// ends the run as above, with the record that held it (as the notes tell) and `series(k)` for
// value k (from 0).
void check_read_values(int unit, const textio::ReadNotes& notes, std::span<const float> values,
                       const std::function<std::string(std::size_t)>& series, int list_unit);

// After a read from `unit` that noted `notes`: a numeric field that was blank where a value
// stands ends the run (refuse_record) with the record that held it and `series(k)` for value k
// (from 0); a blank is no value, never a zero.
void refuse_blank_fields(int unit, const textio::ReadNotes& notes,
                         const std::function<std::string(std::size_t)>& series, int list_unit);

}  // namespace tavik
