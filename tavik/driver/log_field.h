// The field of an answer in an old-log line: the columns that a replay format reads the value
// from, so that text after it (an answer longer than its question takes) can be told apart.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "textio/io.h"

namespace tavik {

// Columns from 1; both 0 when the format reads no value.
struct LogField {
  std::int32_t first = 0;
  std::int32_t last = 0;
};

// The field of the items read with `fmt` (a replay format such as "(t35,i4)", "(t35,a)" or
// "(10x,11a1)"): from the first to the last column that `fmt` fills when it writes values of
// the items' types and sizes that fill their fields (numbers too wide for any field, written
// as asterisks, and texts of non-blank characters). A format that does not parse or run is a
// fatal I/O error of the old log's read.
LogField log_field(std::string_view fmt, std::span<const textio::Item> items);

}  // namespace tavik
