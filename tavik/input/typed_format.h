// Whether a read format typed by the user can take a value at all.
#pragma once

#include <string>
#include <string_view>

namespace tavik {

// True when `format` parses and has a data edit descriptor that takes a real, an integer or
// a text. A read under any other format fails before it reaches a record, so it never passes
// over a line: a reader that skips unreadable lines must not read under it. `why` (when
// given) gets the reason on false.
bool format_takes_values(std::string_view format, std::string* why = nullptr);

}  // namespace tavik
