// Refusal of a number in an input file that the programs cannot compute with.
#pragma once

#include <cstdint>
#include <string_view>

namespace smoothing {

// Where a number was read: the file, its record (1-based) and the series it belongs to, as
// shown to the user ("series 2 (TRW)", "grid point 17", "year column").
struct ValuePlace {
  std::string_view file;
  std::int32_t record = 0;
  std::string_view series;
};

// Console line " *** <file>, record <n>, <series>: NaN is not a finite number ***" (or
// Infinity, -Infinity), then a stop that ends the run early on its data (exit status 3).
[[noreturn]] void refuse_not_finite(const ValuePlace& place, double value);

// The same for a finite number the programs cannot hold (a year beyond the 32-bit years, a
// value beyond 4-byte reals): " *** <file>, record <n>, <series>: 3.000E+39 is out of range ***".
[[noreturn]] void refuse_out_of_range(const ValuePlace& place, double value);

}  // namespace smoothing
