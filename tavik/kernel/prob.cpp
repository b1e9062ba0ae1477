// prob: tail probability of a chi-square, t, z or F statistic.
#include "tavik/kernel/prob.h"

#include <cmath>
#include <utility>

namespace tavik {
namespace {

// Denominator degrees of freedom standing for "infinite" when a chi-square becomes an F.
constexpr float kChiSquareDf2 = 1e10f;
// Below this exponent the normal tail is taken as 0 (z squared above 248).
constexpr float kTailCutoff = -124.0f;

// Upper tail Q(z) of the standard normal, Abramowitz and Stegun 26.2.17.
float upper_normal_tail(float z) {
  const float e = -z * z / 2.0f;
  if (e < kTailCutoff) return 0.0f;
  const float t = 1.0f / (1.0f + 0.2316419f * z);
  return 0.3989423f * std::exp(e) * t *
         (0.3193815f + t * (-0.3565638f + t * (1.781478f + t * (-1.821256f + t * 1.330274f))));
}

}  // namespace

float prob(int kind, float statistic, int df1, int df2) {
  float d1 = static_cast<float>(df1);
  float d2 = static_cast<float>(df2);
  if (kind == kNormalZ) return 2.0f * upper_normal_tail(std::fabs(statistic));

  float x;
  if (kind == kStudentT) {
    x = statistic * statistic;
    d2 = d1;
    d1 = 1.0f;
  } else if (kind == kFisherF) {
    x = statistic;
  } else {
    x = statistic / d1;
    d2 = kChiSquareDf2;
  }
  // A zero statistic or zero degrees of freedom: probability 1. The degrees of freedom are
  // tested on their own so that a chi-square with 0 of them (0 times infinity) gives 1 too.
  if (d1 == 0.0f || d2 == 0.0f || d2 * d1 * x == 0.0f) return 1.0f;

  float f = x;
  if (x < 1.0f) {
    std::swap(d1, d2);
    f = 1.0f / x;
  }
  float z;
  bool below_median = false;
  if (std::isinf(f)) {
    z = INFINITY;  // beyond every critical value: the tail is 0
  } else {
    // Paulson's approximation, Abramowitz and Stegun 26.6.15.
    const float a = 2.0f / d1 / 9.0f;
    const float b = 2.0f / d2 / 9.0f;
    const float third = 1.0f / 3.0f;       // 0.33333334
    const float two_thirds = 2.0f / 3.0f;  // 0.6666667
    const float numerator = (1.0f - b) * std::pow(f, third) - 1.0f + a;
    z = std::fabs(numerator / std::sqrt(std::fabs(b * std::pow(f, two_thirds) + a)));
    if (d2 <= 3.0f) {
      const float z4 = z * z * (z * z);
      z = z * (1.0f + 0.08f * z4 / (d2 * d2 * d2));
    }
    // A negative numerator puts F below the median of its distribution (F near 1 with
    // more numerator than denominator degrees of freedom): the upper tail is then the
    // larger part, 1 - Q(|z|).
    below_median = numerator < 0.0f;
  }
  float p = upper_normal_tail(z);
  if (below_median) p = 1.0f - p;
  if (x < 1.0f) p = 1.0f - p;
  return p;
}

}  // namespace tavik
