// Values that are not finite numbers (NaN and the infinities, which the text layer reads as
// values, and overflows) in tavik's input files: found and refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tavik {

// Ends the run early on its data (exit status 3) after the console line
// " *** <file>, record <n>, <series>: NaN is not a finite number ***" (Infinity, -Infinity)
// and the same text from column 10 of the listing on `list_unit` (none when it is 0 or less;
// tavik's listing is unit 6). <file> is the file open on
// `unit`; `series` names what the value belongs to ("series 3", "point 12").
[[noreturn]] void refuse_non_finite(int unit, std::int64_t record, std::string_view series,
                                    float value, int list_unit);

// After a read of `values` from `unit` that began after record `start`, under `format` (free
// form when it is empty): the first value that is not finite ends the run as above, with the
// record that held it and `series(k)` for value k (from 0). To find that record the file is
// rewound and the read made again up to that value.
void check_read_values(int unit, std::int64_t start, std::string_view format,
                       std::span<const float> values,
                       const std::function<std::string(std::size_t)>& series, int list_unit);

}  // namespace tavik
