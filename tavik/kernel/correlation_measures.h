// Pearson, Spearman and Kendall correlations and the unequal-variance t-test of two means.
//
// Vectors are 4-byte reals of n elements; results come back through the reference arguments.
// Probabilities are two-tailed and come from `prob`.
#pragma once

namespace tavik {

// Pearson r of x and y and the least-squares line y = a + b x.
void pearsn(const float* x, const float* y, int n, float& r, float& a, float& b);

// Midranks of the ascending vector w (in place), and the tie sum s = sum over tie groups of
// t^3 - t.
void crank(int n, float* w, float& s);

// Spearman rank correlation of x and y with the tie correction of the textbook formula
// rs = (1 - 6/(n^3 - n) (d + (sf + sg)/12)) / sqrt((1 - sf/(n^3 - n))(1 - sg/(n^3 - n))),
// which equals the Pearson correlation of the midranks (identical series give rs = 1).
// work1 and work2 (n each) receive the ranks of the same pairs.
//   d, zd, probd: sum of squared rank differences, its normal deviate and probability;
//   rs, t, probrs: rank correlation, its t (n - 2 degrees of freedom) and probability.
// rs = +-1 gives an infinite t and probrs = 0 (the limit of a large statistic); n = 2 gives
// t = 0 and probrs = 1 (no degrees of freedom); all ranks of one series tied leaves rs, t and
// probrs NaN (undefined).
void spear(const float* x, const float* y, int n, float* work1, float* work2, float& d,
           float& zd, float& probd, float& rs, float& t, float& probrs);

// Kendall's tau of x and y (tau-b tie handling), its normal deviate z and probability.
void kendl1(const float* x, const float* y, int n, float& tau, float& z, float& prob);

// Mean and variance (divisor n - 1, two passes).
void avevar(const float* x, int n, float& ave, float& var);

// Two-sample t-test of the means for unequal variances (Welch): t and its probability on
// the Welch-Satterthwaite degrees of freedom (truncated to an integer). Two samples without
// any variance give t = 0, prob = 1 for equal means and t = +-inf, prob = 0 otherwise; a NaN
// or infinite value, or a sample of one value, gives prob NaN (undefined).
void tutest(const float* sample1, int count1, const float* sample2, int count2, float& t,
            float& prob);

}  // namespace tavik
