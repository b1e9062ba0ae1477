// Reduction of error and coefficient of efficiency (`rece`), their bootstrap medians
// (`crosval2`), the five-number summary (`mfs`) and the random number generator (`random`).
#pragma once

#include <cstdint>

namespace tavik {

// Seeds of the Wichmann-Hill generator (the `rand` block). crosval2 starts from kRandSeeds on
// every call; each caller owns its generator, so there is no shared state between calls.
struct WichmannHill {
  std::int32_t s1 = 12848;
  std::int32_t s2 = 13079;
  std::int32_t s3 = 22085;
};
inline constexpr WichmannHill kRandSeeds{};

// Wichmann and Hill (1982, AS 183): advances the three seeds and returns a 4-byte real in
// [0, 1).
float random(WichmannHill& rand);

// count successive values of random(rand) into out[0..count-1], leaving rand as count calls
// would. The three seed sequences run in interleaved lanes (a lane jumps several steps at
// once), which breaks the chain of dependent multiplications; values are identical.
void random_fill(WichmannHill& rand, float* out, int count);

// float(s) / modulus as random() forms it, through the 8-byte reciprocal of the modulus
// (exposed for the test that checks it against the 4-byte quotient for every seed).
float seed_quotient(std::int32_t s, double reciprocal);

// RE of estimate against actual with reference mean ref_mean, split into three terms
// (re = term2 + term1 + term3), and CE, the same error sum against the actual values' own
// mean over the n years. The sums are 8-byte; a zero sum of squares leaves the quotients
// infinite or NaN (the caller decides what they mean), and actual values that are all equal
// give CE NaN (no spread about their own mean).
void rece(const float* actual, const float* estimate, int n, float ref_mean, float& re,
          float& term1, float& term2, float& term3, float& ce);

// Number of bootstrap resamples and the largest series crosval2 takes.
inline constexpr int kBootstrapResamples = 301;
inline constexpr int kBootstrapMaxYears = 5000;

// Medians of RE and CE over 301 bootstrap resamples of the years (actual and estimate resampled
// together). The generator is reseeded on every call, so equal inputs give equal medians. A
// resample whose RE or CE is not a finite number (a resample of one repeated actual value)
// counts as the missing value -999, the bottom of the ranking; a median of -999 therefore
// says that more than half of the resamples had no value. Throws std::length_error when n
// exceeds kBootstrapMaxYears.
void crosval2(const float* actual, const float* estimate, int n, float ref_mean,
              float& median_re, float& median_ce);

// Five-number summary of x (n >= 1 values, sorted ascending in place).
void mfs(float* x, int n, float& median, float& upper_hinge, float& lower_hinge,
         float& hinge_spread, float& minimum, float& maximum);

}  // namespace tavik
