// How a read takes its lines: the check of each line of a data file before it is read, and what
// the read notes for its caller (ReadNotes). One value of options for every read of io.h.
#pragma once

#include <string_view>

#include "textio/format.h"

namespace textio {

// What a line read from a data file must be. A line whose words are not all numbers is no data
// line (a title, a heading) and is left to the read, except under Names.
enum class CellRule {
  None,          // the line is not checked
  Values,        // free-form values: one value in every cell between TABs, no empty cell
                 // (between two TABs or two commas, before the first or after the last), no
                 // decimal comma such as 1,5 in a cell between TABs (in a line without TABs a
                 // comma between two digits separates two values)
  Names,         // a line of names (texts), always checked: in a line with TABs or commas
                 // each cell is one name, blanks and all (an empty cell a blank name); a
                 // free-form read refuses a line of fewer names than it reads, or of numbers
                 // alone
  FixedColumns,  // values in fixed columns: a data line (a year first) holding a TAB is refused
};

// The options of a read. Call sites name only what they use:
//   textio::try_read(unit, "(4x,3f7.2)", {.cells = textio::CellRule::Values, .notes = &notes},
//                    values);
// A line of a data file that breaks the rule of `cells` is never read: the run stops (exit
// status 3) after the console line " *** <file>, line <n>, column <c>: <what is wrong> ***".
// Under Values or Names a line of nothing but blanks, TABs and commas is a blank line. In a
// free-form read under Values a null value ("2*") or a "/" where a value is due stops the run
// too (it would leave values unread), and so does a file that ends inside the read's values.
// Reads from the console and from a buffer are not checked.
struct ReadOptions {
  CellRule cells = CellRule::None;
  // Free form only: the values must stand on one line (blank lines before it are passed over);
  // a line that holds fewer is an Error, the file standing after it.
  bool one_line = false;
  // Free form under Values only: the read takes one row of a table. A row whose values are
  // separated by TABs or commas ends at its line end, and no line holds more values than the
  // row: a line that holds fewer or more stops the run, naming both counts (a row of values
  // separated by blanks may run over several lines).
  bool rows = false;
  // Free form under Values only: when not empty, an empty cell is no fault but reads as this
  // text (the missing value's flag of a table). Under Names an empty cell is a blank name.
  std::string_view empty_cell = {};
  // A formatted read under a cell rule also checks the fields it takes from each line: a value
  // that does not lie whole in one field (a TAB or a comma between fields the format does not
  // expect, a blank inside a number) stops the run. `free_form`, when not empty, says how the
  // reader reads the file free form instead, for that message.
  std::string_view free_form = {};
  // When given, gets what the read passed over in silence and the record of each value it read
  // (ReadNotes); filled on every outcome, as far as the read went.
  ReadNotes* notes = nullptr;
};

}  // namespace textio
