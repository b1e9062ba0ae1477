// Record tidying shared by file and console input: carriage returns dropped, TABs expanded.
#pragma once

#include <string>
#include <string_view>

#include "textio/format.h"

namespace textio::detail {

// The tab width from TABSIZE (default 8; 0 keeps TABs as they are). Read when a unit opens.
int tab_width_from_env();

// True when `raw` needs tidying: it holds a carriage return, or a TAB that is to be expanded.
bool record_needs_tidying(std::string_view raw, int tab_width);

// Copies `raw` into `out` without its carriage returns and with every TAB replaced by blanks up
// to the next multiple of `tab_width` columns (tab_width 0: TABs kept). Returns false, with
// `out` cut short, when the record would be longer than kMaxRecordLength characters.
bool tidy_record(std::string_view raw, int tab_width, std::string& out);

// The record as delivered: `raw` itself, or its tidied copy in `tidied`. False when it is
// longer than kMaxRecordLength characters; `why` then says so (with the tab width when TABs
// were expanded).
bool deliver_record(std::string_view raw, int tab_width, std::string& tidied,
                    std::string_view& record, std::string& why);

}  // namespace textio::detail
