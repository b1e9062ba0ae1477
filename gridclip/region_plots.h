// A region's smoothing and plots: the smoothing-period dialogue, the spline smoothing of the
// regional mean, sigma and standard error, the two plots and the region average table.
#pragma once

#include <cstdint>
#include <vector>

#include "gridclip/region.h"
#include "textio/text.h"

namespace gridclip {

// gridclip's capacity of `spline`.
inline constexpr std::int32_t kGridclipSplineCapacity = 5000;

// Smooths n values of y into ys with the spline of `period` years. When the spline gives no
// smoothing (fewer than 4 values, or its band system fails) ys holds the atlas missing value
// and the result is false.
bool smooth_column(const std::vector<float>& y, std::vector<float>& ys, std::int32_t period);

// The plot title: "Extracted scPDSI Region: " and the first 35 characters of the region
// average file's name.
textio::Text plot_title(const textio::Text& average_name);

// The smoothing legend: "   Spline in Yrs:" and the period in columns 18-21.
textio::Text smoothing_legend(std::int32_t period);

// Asks the smoothing period, smooths and plots the mean (as often as the user wants another
// period), then sigma; smooths the standard error; writes the table of the region average
// file on unit 11 and closes units 10 and 11.
void smooth_and_plot(RegionalStatistics& stats, char normalise, const textio::Text& average_name);

}  // namespace gridclip
