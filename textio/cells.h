// The checks of a line of a data file as a read takes it: its cells, the way spreadsheets
// write tables (one value in each cell between TABs, no empty cell between commas, no decimal
// comma), the values a free-form read counts on it (a row of a table), the fields a formatted
// read took of it, and a line of names.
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
// counting as one character; 0 for a fault of the whole line) and what is wrong, with what to
// change.
struct CellFault {
  std::size_t column = 0;
  std::string what;
  // The empty cell is the last of the line (a TAB or comma after its last value): a fault only
  // when a free-form read goes on to the next line for more values.
  bool last_cell = false;
};

// The values of a free-form read, followed from line to line by the check of each line it
// takes. A null value ("2*", a repeat count without a number) or a "/" where a value is due
// would leave the read's items unread: a fault. Under `rows` (a read of one row of a table)
// a line whose values are separated by TABs or commas holds the rest of the row whole, and no
// line holds more values than the row still needs.
struct FreeFormValues {
  std::size_t needed = 0;  // the values of the read (its items' elements)
  std::size_t left = 0;    // still to read before the line; after it on return
  bool rows = false;
};

// Checks `record` (as the record reader delivered it: `tabs` tells which of its blanks were
// TABs; TABs kept as TABs count too) under `rule` (CellRule::None finds no fault). With
// `empty_cells` given, an empty cell is no fault: the offset where a value would stand in it is
// added there instead. With `values` given (a free-form read), the line's values are counted
// against it.
std::optional<CellFault> find_cell_fault(std::string_view record, std::span<const TabSpan> tabs,
                                         CellRule rule,
                                         std::vector<std::size_t>* empty_cells = nullptr,
                                         FreeFormValues* values = nullptr);

// Checks the fields that a formatted read took from `record` (`tabs` as for find_cell_fault;
// `fields` in the order taken). In a line with TABs or commas each cell (a value between TABs,
// commas or blanks) must lie whole in one field: a field that takes part of a cell or parts of
// two, or that takes no cell while a later field takes one (a field that a comma ends before
// its value), is a fault. In a line without them a numeric field read with its blanks ignored
// must hold one number: a blank between two of its characters (parts of two numbers) is a
// fault. When the read failed (`read_ok` false) the line is left to its reader (a title, a
// header) unless it holds TABs or commas and nothing but numbers.
std::optional<CellFault> find_field_fault(std::string_view record, std::span<const TabSpan> tabs,
                                          std::span<const TakenField> fields, bool read_ok);

// True when the record holds a TAB (`tabs` as for find_cell_fault) or a comma: a line of cells.
bool has_separators(std::string_view record, std::span<const TabSpan> tabs);

// True when the record holds nothing but blanks, TABs and commas: a blank line, whatever the
// separator.
bool separators_only(std::string_view record);

// A line of names as a free-form read takes it. In a line with TABs (or else commas) each
// cell is one name: blanks at both ends and surrounding quotes dropped (a doubled quote inside
// stands for one), an empty cell a blank name; `text` holds the cells as quoted texts. In a
// line without them `text` is the line (names separated by blanks, a repeat count as the
// free-form read takes it). A leading "# " (a comment mark before the names) is dropped.
// `count`: the names the line holds; `numbers_only`: every one of them reads as a number;
// `slash`: the column (from 1) of a "/" that ends the names of a line without TABs or commas,
// 0 when none does.
struct NamesLine {
  std::string text;
  std::size_t count = 0;
  bool numbers_only = false;
  std::size_t slash = 0;
};
NamesLine names_line(std::string_view record, std::span<const TabSpan> tabs);

// The record with `text`, set off by blanks, standing in each of its empty cells.
std::string fill_empty_cells(std::string_view record, std::span<const std::size_t> empty_cells,
                             std::string_view text);

}  // namespace textio::detail
