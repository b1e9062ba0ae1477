// Series too short for the spline: left out of a run of curvestab or curvefilt with a message.
#pragma once

#include <cstdint>

#include "smoothing/rdtabdat.h"

namespace smoothing {

// True when series k (0-based), trimmed to count(k) years, has fewer years than the spline
// smooths; the console then says " *** series 2 (B): 3 years, too few to smooth (at least 4):
// left out ***" and the caller goes on with the next series.
bool left_out_too_short(const SeriesTable& table, std::int32_t k);

// Ends a run in which no series could be smoothed (exit status 3), with a console message.
[[noreturn]] void stop_none_smoothed();

}  // namespace smoothing
