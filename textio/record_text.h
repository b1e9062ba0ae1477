// Record tidying shared by file and console input: carriage returns dropped, TABs expanded.
#pragma once

#include <string>
#include <string_view>

namespace textio::detail {

// The tab width from TABSIZE (default 8; 0 keeps TABs as they are). Read when a unit opens.
int tab_width_from_env();

// True when `raw` needs tidying: it holds a carriage return, or a TAB that is to be expanded.
bool record_needs_tidying(std::string_view raw, int tab_width);

// Copies `raw` into `out` without its carriage returns and with every TAB replaced by blanks up
// to the next multiple of `tab_width` columns (tab_width 0: TABs kept).
void tidy_record(std::string_view raw, int tab_width, std::string& out);

}  // namespace textio::detail
