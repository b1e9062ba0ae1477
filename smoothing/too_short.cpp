// Series too short for the spline: left out of a run of curvestab or curvefilt with a message.
#include "smoothing/too_short.h"

#include "smoothing/series_label.h"
#include "smoothing/spline.h"
#include "textio/io.h"

namespace smoothing {

bool left_out_too_short(const SeriesTable& table, std::int32_t k) {
  const auto uk = static_cast<std::size_t>(k);
  const std::int32_t n = table.counts[uk];
  if (n >= kSplineMinimumLength) return false;
  textio::write(textio::kConsole,
                "(/1x,'*** ',a,': ',i0,' years, too few to smooth (at least ',i0,"
                "'): left out ***')",
                series_label(k + 1, table.names[uk]), n, kSplineMinimumLength);
  return true;
}

void stop_none_smoothed() {
  textio::write(textio::kConsole, "(/1x,'*** no series could be smoothed ***')");
  textio::stop_failed(" ");
}

}  // namespace smoothing
