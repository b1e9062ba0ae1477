// The common period of a group of series and the packing of the series that cover a period.
#include "tavik/input/series_period.h"

#include <algorithm>

namespace tavik {

YearSpan common_period(std::span<const YearSpan> spans) {
  YearSpan common{-9999, 9999};
  for (const YearSpan& s : spans) {
    common.first = std::max(common.first, s.first);
    common.last = std::min(common.last, s.last);
  }
  return common;
}

int covering_count(std::span<const YearSpan> spans, YearSpan chosen) {
  return static_cast<int>(
      std::count_if(spans.begin(), spans.end(), [&](YearSpan s) { return covers(s, chosen); }));
}

std::vector<int> retain_series(MatrixView<float> x, std::span<const YearSpan> spans,
                               YearSpan chosen, std::vector<textio::Text>& labels,
                               MatrixView<float> coords) {
  std::vector<int> kept;
  const int n = chosen.n_years();
  for (int p = 0; p < static_cast<int>(spans.size()); ++p) {
    if (!covers(spans[p], chosen)) continue;
    const int k = static_cast<int>(kept.size());
    kept.push_back(p);
    // k <= p and the source rows start at or after the target rows, so copying upwards in
    // increasing row order never overwrites a value before it is moved.
    const int offset = chosen.first - spans[p].first;
    const float* src = x.col(p) + offset;
    float* dst = x.col(k);
    for (int i = 0; i < n; ++i) dst[i] = src[i];
    if (k != p) {
      if (p < static_cast<int>(labels.size()) && k < static_cast<int>(labels.size()))
        labels[k] = labels[p];
      if (coords.cols() >= 2 && p < coords.ld()) {
        coords(k, 0) = coords(p, 0);
        coords(k, 1) = coords(p, 1);
      }
    }
  }
  return kept;
}

}  // namespace tavik
