// How a message shows a number read from a file: the infinities and NaN by name, others
// under a format.
#pragma once

#include <string>
#include <string_view>

namespace textio {

// "NaN", "Infinity" or "-Infinity"; a finite `value` written under `fmt` (one edit descriptor
// of at most 64 characters, such as "(1pe12.3)") without the blanks around it: "1.000E+30".
// A 4-byte value is edited as a 4-byte real.
std::string number_text(float value, std::string_view fmt);
std::string number_text(double value, std::string_view fmt);

}  // namespace textio
