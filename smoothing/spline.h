// `spline`: the cubic smoothing spline of a yearly series, its stiffness given as a period.
#pragma once

#include <cstdint>
#include <span>

namespace smoothing {

// The capacity of `spline` in curvestab and curvefilt (gridclip builds it with 5000).
inline constexpr std::int32_t kSeriesSplineCapacity = 10000;

// The fewest values `spline` smooths.
inline constexpr std::int32_t kSplineMinimumLength = 4;

// Result codes left in ys[0].
inline constexpr float kSplineTooShort = -9998.0f;     // fewer than 4 values
inline constexpr float kSplineNotPositive = -9999.0f;  // the band system failed its pivot test

// Smooths y[0..n-1] into ys[0..n-1] with a cubic smoothing spline whose frequency response is
// one half at `period` years; p receives the spline parameter. `mxy` is the program's capacity:
// a longer series writes the two-line console message and ends the program (no stop text).
// Fewer than 4 values leave kSplineTooShort in ys[0] and nothing else set; a failed pivot
// writes the console line ">> sbr spline: matrix not positive definite" and leaves
// kSplineNotPositive in ys[0]. y and ys may be the same storage. Work storage is sized to n.
void spline(std::int32_t n, std::span<const float> y, std::span<float> ys, float& p,
            std::int32_t period, std::int32_t mxy);

}  // namespace smoothing
