// Tukey's biweight location and scale (`biwgt`) and the robust correlation built on it
// (`robcor`).
#pragma once

#include <string_view>

namespace tavik {

// Which path `biwgt` took; every path but Converged and Small is an early return that leaves
// the scale (and the values after it) as the caller had them.
enum class BiwgtPath {
  Converged,      // biweight location and midvariance scale
  Small,          // n <= 5: median and 1.5 x MAD
  NoValues,       // n <= 0: location := -999
  OneValue,       // n == 1: scale := variance_ratio := -999
  ZeroMad,        // MAD <= 0 (more than half of the values equal): location := median
  NanMad,         // MAD is not a number: location := median
  NoConvergence,  // the location iteration did not settle: location := median
};

// Location iterations allowed before `biwgt` gives up. The Newton steps on the biweight
// settle within a handful of steps on real data; the limit only guards against a cycle or
// a vanishing derivative, which could otherwise loop forever.
inline constexpr int kBiwgtMaxSteps = 100;

// Tukey's biweight (Mosteller and Tukey 1977; Hoaglin, Mosteller and Tukey 1983):
// x (n values) is sorted ascending in place; work (n values) is scratch; c is the tuning
// constant of the location (the scale uses 9). On the Converged path all outputs are set:
// location, scale (biweight midvariance), scale_error = scale / sqrt(n), variance_ratio =
// sample variance / scale^2 and the number of location steps. `message` receives the text
// of an early return and is left alone otherwise.
BiwgtPath biwgt(float* x, float* work, float c, int n, float& location, float& scale,
                float& scale_error, float& variance_ratio, int& steps,
                std::string_view& message);

// Robust correlation of x and y from biweight scales (Gnanadesikan and Kettenring):
// r = (S+^2 - S-^2) / (S+^2 + S-^2) with S+ and S- the scales of x/Sx + y/Sy and x/Sx - y/Sy,
// and the robust line y = a + b x with b = r Sy/Sx through the biweight locations.
// x and y are only read; u, work_u, v and work_v (n each) are scratch.
// When x or y has no biweight scale (fewer than two values, more than half of them equal,
// no convergence) r, a and b are NaN: there is no robust correlation. A zero spread of the
// sums or of the differences alone gives r = -1 or +1.
void robcor(const float* x, const float* y, float* u, float* work_u, float* v, float* work_v,
            int n, float& r, float& a, float& b, float c);

}  // namespace tavik
