// Record tidying shared by file and console input: carriage returns dropped, TABs expanded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "textio/format.h"

namespace textio::detail {

// The most bytes a record may take in its file or on the console, its line feed not counted:
// kMaxRecordLength and a carriage return. A reader looks no further for a record's line end,
// so that a file that never ends a line (/dev/zero) costs no more memory than that, and a
// longer record is refused like one that is too long once tidied.
inline constexpr std::size_t kMaxRawRecordLength = kMaxRecordLength + 1;

// Why a record is refused for its length: "the line is longer than 10000000 characters".
std::string record_too_long();

// The tab width from TABSIZE (default 8; 0 keeps TABs as they are). Read when a unit opens.
int tab_width_from_env();

// True when `raw` needs tidying: it holds a carriage return, or a TAB that is to be expanded.
bool record_needs_tidying(std::string_view raw, int tab_width);

// Copies `raw` into `out` without its carriage returns and with every TAB replaced by blanks up
// to the next multiple of `tab_width` columns (tab_width 0: TABs kept). Returns false, with
// `out` cut short, when the record would be longer than kMaxRecordLength characters. `tabs`,
// when given, gets the blanks that each expanded TAB became.
bool tidy_record(std::string_view raw, int tab_width, std::string& out,
                 std::vector<TabSpan>* tabs = nullptr);

// The record as delivered: `raw` itself, or its tidied copy in `tidied`. False when it is
// longer than kMaxRecordLength characters, or `raw` longer than kMaxRawRecordLength bytes; `why`
// then says so (with the tab width when TABs were expanded). `tabs`, when given, gets where the
// expanded TABs stood (emptied first).
bool deliver_record(std::string_view raw, int tab_width, std::string& tidied,
                    std::string_view& record, std::string& why,
                    std::vector<TabSpan>* tabs = nullptr);

}  // namespace textio::detail
