// snoop: the preview of a data file that tavik's readers offer at "H" (first and last lines
// under a column ruler, then the lines to skip at the top of the file).
#pragma once

namespace tavik {

// Counts the lines of the file open on `data_unit`, shows its first and last lines under a
// column ruler, rewinds it and asks how many lines (0 to 9) to skip; the file is left after
// the skipped lines, and their number is returned (for a reader that records it in its own
// answer lines; the preview itself logs nothing). Skipping more lines than the file has is a
// fatal I/O error; "/" ends the run.
int snoop(int data_unit);

// Rewinds the file open on `data_unit` and passes over its first `n` lines, as the preview
// does (a replay skips the lines that the run replayed skipped there).
void skip_lines(int data_unit, int n);

}  // namespace tavik
