// The spline period questions of curvestab and curvefilt.
#pragma once

#include <cstdint>
#include <string_view>

namespace smoothing {

// Writes the prompt line `prompt_format` and reads a period in years free form, asking again
// while the answer is 0 or below (the spline has no such period).
std::int32_t ask_period(std::string_view prompt_format);

}  // namespace smoothing
