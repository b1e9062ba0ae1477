// The common period of a group of series and the packing of the series that cover a period.
#pragma once

#include <span>
#include <vector>

#include "tavik/kernel/matrix.h"
#include "textio/text.h"

namespace tavik {

struct YearSpan {
  int first = 0;
  int last = 0;
  int n_years() const { return last - first + 1; }
};

// The largest first year and the smallest last year over `spans`; an empty list gives the
// starting bounds -9999 and 9999.
YearSpan common_period(std::span<const YearSpan> spans);

// True when the series of `span` has every year of `chosen`.
inline bool covers(YearSpan span, YearSpan chosen) {
  return span.first <= chosen.first && span.last >= chosen.last;
}

// The number of `spans` that cover `chosen`: the series retain_series keeps.
int covering_count(std::span<const YearSpan> spans, YearSpan chosen);

// Keeps the series (columns 0.. of `x`, column p spanning spans[p]) that cover `chosen`,
// packed to the left in read order and cut to `chosen`: row 0 of column k becomes the year
// chosen.first of the k-th kept series. Each kept series takes its label and its row of
// `coords` (longitude, latitude) along. Returns the original column of each kept series.
std::vector<int> retain_series(MatrixView<float> x, std::span<const YearSpan> spans,
                               YearSpan chosen, std::vector<textio::Text>& labels,
                               MatrixView<float> coords);

}  // namespace tavik
