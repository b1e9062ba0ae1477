// verify: the verification statistics of a reconstruction against the actual values.
#pragma once

#include <span>

#include "tavik/kernel/matrix.h"

namespace tavik {

// Elements of the verification statistics vector (0-based positions of the 19 values).
enum VerifyStat : int {
  kStatPearsonR = 0,      // Pearson r of estimate and actual
  kStatPearsonProb,       // its one-tailed probability
  kStatRobustR,           // biweight robust correlation (tuning constant 9)
  kStatRobustProb,        // its one-tailed probability
  kStatSpearmanR,         // Spearman rank correlation
  kStatSpearmanProb,      // its one-tailed probability
  kStatRe,                // reduction of error against actual_mean
  kStatCe,                // coefficient of efficiency
  kStatSignPlus,          // sign test: years with a positive cross product
  kStatSignMinus,         // sign test: years with a zero or negative cross product
  kStatSignProb,          // one-tailed probability of the sign test
  kStatKendallTau,        // Kendall's tau
  kStatKendallProb,       // its one-tailed probability
  kStatMeanDiff,          // mean of the actual values minus mean of the estimates
  kStatMeanDiffProb,      // two-tailed probability of Welch's t for that difference
  kStatXprodT,            // t of the cross-products means test
  kStatXprodProb,         // its one-tailed probability
  kStatMedianRe,          // median RE of 301 bootstrap resamples
  kStatMedianCe,          // median CE of 301 bootstrap resamples
  kStatCount
};

// The value of a statistic that cannot be computed from the data (a correlation of a
// constant series, the cross-products test with fewer than two products of one sign, ...).
// The summary tables print it as -999.000 in their 8- and 9-character fields and as
// asterisks in the narrower ones, so it can never pass for a real result.
inline constexpr float kStatMissing = -999.0f;

// Compares the actual values (column 0 of pair_matrix) with the reconstruction (column 1)
// over first_count + second_count rows: the first block's years, then the second block's
// (second_count 0 for one block). Every statistic is taken over both blocks together; the
// first years only label the long listing. actual_mean is the reference mean of RE and of
// the bootstrap.
//
// On exit: column 2 holds actual - estimate, columns 3..6 are scratch; columns 0 and 1 are
// unchanged. means[0..1], sds[0..1] and the leading 2 x 2 block of corr_matrix are
// overwritten (they come from `cross`). stat_vector receives the 19 statistics (VerifyStat).
// output_length 'L' or 'l' writes the per-year table and one line per test to list_unit, and
// each test line to the console too; any other value writes nothing.
//
// Where a statistic has no value the vector holds the neutral value the statistic's test
// names when there is one, otherwise kStatMissing; never an infinity or a NaN:
//   - a correlation of +1 or -1 within rounding (infinite t, see exact_fit): one-tailed
//     probability 0 or 1, the limit of a very large statistic;
//   - fewer than 3 years (no degrees of freedom for the correlation tests): probability 1, as
//     prob gives for zero degrees of freedom;
//   - a constant series: no Pearson, robust, Spearman or Kendall correlation and no CE, so
//     these and their probabilities are kStatMissing (RE too when all actual values equal
//     actual_mean); constant actual values make every cross product exactly 0;
//   - fewer than two positive, or two zero-or-negative, cross products: elements kStatXprodT
//     and kStatXprodProb are kStatMissing; with zero variance in both groups t is infinite:
//     kStatXprodT is kStatMissing and the probability is 0 (t > 0) or 1 (t < 0);
//   - fewer than 2 years in all: every element is kStatMissing and nothing is written.
// The long listing leaves a test statistic that is infinite or not a number (the t of such a
// correlation) blank.
//
// No state is kept between calls: calls on different matrices may run in parallel.
void verify(MatrixView<float> pair_matrix, float actual_mean, int first_count, int first_year1,
            int second_count, int first_year2, std::span<float> means, std::span<float> sds,
            MatrixView<float> corr_matrix, char output_length, int list_unit,
            std::span<float> stat_vector);

}  // namespace tavik
