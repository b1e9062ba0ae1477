// How a message shows what it quotes of a file: a number (the infinities and NaN by name,
// others under a format) or a text (its control characters as escapes).
#pragma once

#include <string>
#include <string_view>

namespace textio {

// "NaN", "Infinity" or "-Infinity"; a finite `value` written under `fmt` (one edit descriptor
// of at most 64 characters, such as "(1pe12.3)") without the blanks around it: "1.000E+30".
// A 4-byte value is edited as a 4-byte real.
std::string number_text(float value, std::string_view fmt);
std::string number_text(double value, std::string_view fmt);

// `text` between two `quote` characters, each NUL in it shown as \0 and each other control
// character but TAB as \xHH (\x1B), so that a message quoting a line of a binary or UTF-16
// file shows what the line holds and is not cut short at a NUL: "1\09\00\01\0".
std::string quoted_text(std::string_view text, char quote);

}  // namespace textio
