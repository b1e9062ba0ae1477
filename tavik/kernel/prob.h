// prob: tail probability of a chi-square, t, z or F statistic.
#pragma once

namespace tavik {

// Statistic kinds of prob; any other code is taken as kChiSquare.
inline constexpr int kChiSquare = 1;  // upper tail, df1 degrees of freedom
inline constexpr int kStudentT = 2;   // two-tailed, df1 degrees of freedom
inline constexpr int kNormalZ = 3;    // two-tailed, no degrees of freedom
inline constexpr int kFisherF = 4;    // upper tail, (df1, df2) degrees of freedom

// Probability of `statistic` of the given kind, in 4-byte reals: t and chi-square are turned
// into F, F by Paulson's normal approximation (Abramowitz and Stegun 26.6.15, with the
// correction for small denominator degrees of freedom), the normal tail by the polynomial of
// Abramowitz and Stegun 26.2.17. A zero statistic or zero degrees of freedom give exactly 1;
// an infinite statistic gives 0.
float prob(int kind, float statistic, int df1, int df2);

}  // namespace tavik
