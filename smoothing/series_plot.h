// `plot1` of curvefilt and of curvestab: a series, its spline and its mean line against years.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "smoothing/plot_cycle.h"
#include "textio/text.h"

namespace smoothing {

// The plot of n values of y1 (series, red), y2 (spline, blue) and y3 (mean line, black)
// against the years first_year .. first_year + n - 1, under `title` (the series name). The
// y label is "Standard Normal Deviates" when flag is 'y' and "Original Data Units" otherwise.
namespace curvefilt {
// The y range spans y1 and y2 (symmetric about 0 for flag 'y'); pen widths 1, 2 and 2.
PlotDescription describe_plot1(std::span<const float> y1, std::span<const float> y2,
                               std::span<const float> y3, std::int32_t n, std::int32_t first_year,
                               const textio::Text& title, char flag);
void plot1(std::span<const float> y1, std::span<const float> y2, std::span<const float> y3,
           std::int32_t n, std::int32_t first_year, const textio::Text& title, char flag);
}  // namespace curvefilt

namespace curvestab {
// The y range is -6 to 6; all pens of width 1; y3 is drawn only when y3[0] is not -99.999.
PlotDescription describe_plot1(std::span<const float> y1, std::span<const float> y2,
                               std::span<const float> y3, std::int32_t n, std::int32_t first_year,
                               const textio::Text& title, char flag);
void plot1(std::span<const float> y1, std::span<const float> y2, std::span<const float> y3,
           std::int32_t n, std::int32_t first_year, const textio::Text& title, char flag);
// Columns 11 to 20 of the series name (20 characters) become the stage text (10 characters):
// the plot title is the name's first 10 characters and the stage.
void set_stage(textio::Text& name, std::string_view stage);
}  // namespace curvestab

// The value in y3[0] that keeps curvestab's mean line off its plots.
inline constexpr float kNoMeanLine = -99.999f;

}  // namespace smoothing
