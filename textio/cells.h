// The check of a data line as a row of cells, the way spreadsheets write tables: one value in
// each cell between TABs, no empty cell between commas, no decimal comma.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/format.h"

namespace textio {

// What a line read from a data file must be. A line whose words are not all numbers is no data
// line (a title, a heading) and is left to the read, except under Names.
enum class CellRule {
  Values,        // free-form values: one value in every cell between TABs, no empty cell
                 // (between two TABs or two commas, before the first or after the last), no
                 // decimal comma such as 1,5 in a cell between TABs (in a line without TABs a
                 // comma between two digits separates two values)
  Names,         // a line of names (texts), always checked: in a line with TABs each cell
                 // is one name, blanks and all (an empty cell a blank name)
  FixedColumns,  // values in fixed columns: a data line (a year first) holding a TAB is refused
};

namespace detail {

// A line that breaks its rule: the column (from 1, in the line as the file holds it, a TAB
// counting as one character) and what is wrong, with what to change.
struct CellFault {
  std::size_t column = 0;
  std::string what;
  // The empty cell is the last of the line (a TAB or comma after its last value): a fault only
  // when a free-form read goes on to the next line for more values.
  bool last_cell = false;
};

// Checks `record` (as the record reader delivered it: `tabs` tells which of its blanks were
// TABs; TABs kept as TABs count too) under `rule`. With `empty_cells` given, an empty cell is
// no fault: the offset where a value would stand in it is added there instead.
std::optional<CellFault> find_cell_fault(std::string_view record, std::span<const TabSpan> tabs,
                                         CellRule rule,
                                         std::vector<std::size_t>* empty_cells = nullptr);

// A line of names with TABs as a free-form read takes it: each cell between TABs, its blanks
// at both ends dropped, as one quoted text (a quote in it doubled). Empty without TABs.
std::string quote_tab_cells(std::string_view record, std::span<const TabSpan> tabs);

// The record with `text`, set off by blanks, standing in each of its empty cells.
std::string fill_empty_cells(std::string_view record, std::span<const std::size_t> empty_cells,
                             std::string_view text);

}  // namespace detail
}  // namespace textio
