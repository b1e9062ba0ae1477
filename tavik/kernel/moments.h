// moment, indexx, acf: moments of a series, its order from largest to smallest, and its
// autocorrelations.
#pragma once

#include <span>

namespace tavik {

// Mean, average absolute deviation, standard deviation, variance (divisor n-1), skewness and
// excess kurtosis of x[0..n-1], in 4-byte reals summed in index order. n < 2 shows the pause
// line "N must be at least 2" and a zero variance "no skew or kurtosis when zero variance"
// (skewness and kurtosis then 0); the computation goes on after either pause. A series of
// equal values has that value as its mean and variance 0, whatever the rounding of its sum.
void moment(std::span<const float> x, int n, float& mean, float& average_deviation, float& sd,
            float& variance, float& skewness, float& kurtosis);

// Order of array[0..n-1] from its largest to its smallest value, by heapsort of an index:
// array[index[0]] >= array[index[1]] >= ... (0-based indices). Equal values keep the order
// these heapsort steps give them (on (1, 1) the index is (1, 0)). n < 1 returns at once.
void indexx(int n, std::span<const float> array, std::span<int> index);

// Autocorrelations (divisor n at every lag), partial autocorrelations (Durbin-Levinson) and
// Bartlett's two-standard-error bounds of x[0..n-1] for lags 1..m+1, stored at 0..m of the
// three outputs. x is standardised during the call and restored (rounding aside) before
// return. A series of zero variance is left unchanged and gets autocorrelations and partial
// autocorrelations 0.
void acf(std::span<float> x, int n, int m, std::span<float> autocorrelations,
         std::span<float> partials, std::span<float> bounds);

}  // namespace tavik
