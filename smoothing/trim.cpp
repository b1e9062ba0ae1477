// Trimming of a packed series: missing values at its ends are dropped.
#include "smoothing/trim.h"

namespace smoothing {

Trim trim_series(SeriesTable& table, std::int32_t k) {
  const auto uk = static_cast<std::size_t>(k);
  const std::int32_t full_count = table.counts[uk];
  auto missing = [&](std::int32_t row) {
    return static_cast<float>(table.value(row, k)) == table.flag;
  };
  Trim t;
  while (t.lead < full_count && missing(t.lead)) ++t.lead;
  while (t.trail < full_count - t.lead && missing(full_count - 1 - t.trail)) ++t.trail;
  table.first_years[uk] += t.lead;
  table.last_years[uk] -= t.trail;
  table.counts[uk] = full_count - t.lead - t.trail;
  return t;
}

}  // namespace smoothing
