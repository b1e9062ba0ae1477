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
#include "textio/read_options.h"

namespace textio::detail {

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
// TABs; TABs kept as TABs count too) under `rule` (CellRule::None finds no fault). With
// `empty_cells` given, an empty cell is no fault: the offset where a value would stand in it is
// added there instead.
std::optional<CellFault> find_cell_fault(std::string_view record, std::span<const TabSpan> tabs,
                                         CellRule rule,
                                         std::vector<std::size_t>* empty_cells = nullptr);

// A line of names with TABs as a free-form read takes it: each cell between TABs, its blanks
// at both ends dropped, as one quoted text (a quote in it doubled). Empty without TABs.
std::string quote_tab_cells(std::string_view record, std::span<const TabSpan> tabs);

// The record with `text`, set off by blanks, standing in each of its empty cells.
std::string fill_empty_cells(std::string_view record, std::span<const std::size_t> empty_cells,
                             std::string_view text);

}  // namespace textio::detail
