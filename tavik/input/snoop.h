// snoop: the preview of a data file that tavik's readers offer at "H" (first and last lines
// under a column ruler, then the lines to skip at the top of the file).
#pragma once

namespace tavik {

// Counts the lines of the file open on `data_unit`, shows its first and last lines under a
// column ruler, rewinds it and asks how many lines (0 to 9) to skip; the file is left after
// the skipped lines. The answer is never logged: the preview is an interactive aid only.
// Skipping more lines than the file has is a fatal I/O error; "/" ends the run.
void snoop(int data_unit);

}  // namespace tavik
