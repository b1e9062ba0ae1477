// The start and end column questions of curvestab and curvefilt.
#include "smoothing/column_range.h"

#include "textio/io.h"

namespace smoothing {

// Reads an inclusive column range from the console, settling the start first because the end is
// checked against it; n_series must be at least 1 for an answer to pass.
ColumnRange ask_column_range(std::int32_t n_series) {
  ColumnRange c;
  do {
    textio::write(textio::kConsole, "(1x,'What column to start? Range 1 - ',i4,t45,'==> ',$)",
                  n_series);
    textio::read_free(textio::kConsole, c.start);
  } while (c.start < 1 || c.start > n_series);
  // With 5 series and start 3, ends 2 and 6 are asked again.
  do {
    textio::write(textio::kConsole, "(1x,'What column to end?   Range 1 - ',i4,t45,'==> ',$)",
                  n_series);
    textio::read_free(textio::kConsole, c.end);
  } while (c.end < 1 || c.end > n_series || c.end < c.start);
  return c;
}

}  // namespace smoothing
