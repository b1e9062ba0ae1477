// The free-form read: values separated by blanks, TABs or one comma, over as many records as
// the items need.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "textio/format.h"
#include "textio/items.h"

namespace textio::detail {

// Reads the items from `src`, starting with a new record. Blank records are skipped; "/" ends
// the read (the remaining items keep their values); two commas give a null value (its item
// keeps its value); "r*value" gives r equal values and "r*" r null values. Texts may be quoted
// ('...' or "...", a doubled quote stands for one) or unquoted (up to a blank, comma or "/").
// The rest of the last record read is skipped. A value that does not convert gives Error with
// the source after that record; a source without records where a value is needed gives End.
// `notes`, when given, gets the record of each value (ReadNotes; values are counted element by
// element, a null value or a repeated one as one each).
IoResult free_form_read(std::span<const Item> items, RecordSource& src, ReadNotes* notes = nullptr);

// True when `word` (a value as the free-form read delimits it) reads as a number: a real or
// integer constant, INF or NAN, with or without a repeat factor ("3*1.5"), or a repeat factor
// alone ("3*").
bool reads_as_number(std::string_view word);

// The repeat count of `word` as the free-form read takes it ("3*1.5" and "3*" give 3; held to
// 2^40, more than any read takes), 0 when it has none or is 0 ("0*5"); `value` gets what
// follows the "*" (empty for a null value), or `word` itself when it has no repeat count.
std::int64_t repeat_count(std::string_view word, std::string_view& value);

}  // namespace textio::detail
