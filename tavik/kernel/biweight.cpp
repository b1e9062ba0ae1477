// Tukey's biweight location and scale and the Gnanadesikan-Kettenring robust correlation.
#include "tavik/kernel/biweight.h"

#include <cmath>
#include <limits>

#include "tavik/kernel/heapsort.h"

namespace tavik {

namespace {
constexpr float kNoResult = -999.0f;      // value of an output that could not be computed
constexpr float kLocationTolerance = 0.001f;  // location iteration stops at this change
constexpr double kScaleTuning = 9.0;      // tuning constant of the biweight midvariance
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
}  // namespace

BiwgtPath biwgt(float* x, float* work, float c, int n, float& location, float& scale,
                float& scale_error, float& variance_ratio, int& steps,
                std::string_view& message) {
  steps = 0;
  if (n <= 0) {
    location = kNoResult;
    message = "FATAL ERROR: N IS ZERO OR NEGATIVE";
    return BiwgtPath::NoValues;
  }
  if (n == 1) {
    message = "WARNING ERROR: N = 1, NO MEAN OR VARIANCE COMPUTED";
    scale = kNoResult;
    variance_ratio = kNoResult;
    return BiwgtPath::OneValue;
  }

  sort(n, x);
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) sum += x[i];
  const float mean = sum / static_cast<float>(n);
  float ss = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float dev = x[i] - mean;
    ss += dev * dev;
  }
  const float var = ss / static_cast<float>(n - 1);

  // Median and median absolute deviation (mean of the two middle values for even n).
  const int g = (n + 1) / 2;
  const int l = n - g + 1;
  const float median = (x[g - 1] + x[l - 1]) * 0.5f;
  location = median;
  for (int i = 0; i < n; ++i) work[i] = std::fabs(x[i] - median);
  sort(n, work);
  const float mad = (work[g - 1] + work[l - 1]) * 0.5f;
  if (std::isnan(mad)) {
    message = "FATAL ERROR: MAD IS NOT A NUMBER";
    return BiwgtPath::NanMad;
  }
  if (mad <= 0.0f) {
    message = "FATAL ERROR: MAD .LE. 0";
    return BiwgtPath::ZeroMad;
  }
  if (n <= 5) {
    scale = mad * 3.0f * 0.5f;
    scale_error = scale / std::sqrt(static_cast<float>(n));
    return BiwgtPath::Small;
  }

  // Location: Newton steps on the biweight psi function u (1 - u^2)^2, u = (x - T) / (c MAD).
  const double cmad = static_cast<double>(c) * static_cast<double>(mad);
  for (;;) {
    ++steps;
    const float t = location;
    double su = 0.0;
    double sd = 0.0;
    for (int i = 0; i < n; ++i) {
      const double u = (static_cast<double>(x[i]) - static_cast<double>(t)) / cmad;
      if (std::fabs(u) < 1.0) {
        const double w = 1.0 - u * u;
        su += u * (w * w);
        sd += w * (1.0 - 5.0 * (u * u));
      }
    }
    location = static_cast<float>(static_cast<double>(t) + (su / sd) * cmad);
    if (std::fabs(location - t) <= kLocationTolerance) break;
    if (std::isnan(location) || steps >= kBiwgtMaxSteps) {
      location = median;
      message = "FATAL ERROR: BIWEIGHT LOCATION DID NOT CONVERGE";
      return BiwgtPath::NoConvergence;
    }
  }

  // Scale: the biweight midvariance about the location.
  const double smad = kScaleTuning * static_cast<double>(mad);
  double sa = 0.0;
  double sb = 0.0;
  for (int i = 0; i < n; ++i) {
    const float dev = x[i] - location;
    const double u = static_cast<double>(dev) / smad;
    if (std::fabs(u) < 1.0) {
      const double w = 1.0 - u * u;
      const double dd = static_cast<double>(dev) * static_cast<double>(dev);
      sa += dd * ((w * w) * (w * w));
      sb += w * (1.0 - 5.0 * (u * u));
    }
  }
  scale = static_cast<float>(std::sqrt(static_cast<double>(n) * sa / ((sb - 1.0) * sb)));
  scale_error = scale / std::sqrt(static_cast<float>(n));
  variance_ratio = var / (scale * scale);
  return BiwgtPath::Converged;
}

namespace {

bool has_scale(BiwgtPath path) {
  return path == BiwgtPath::Converged || path == BiwgtPath::Small;
}

// Scale of the sums or the differences: MAD = 0 means no spread at all (scale 0, the limit
// that makes r exactly -1 or +1); any other early return leaves the scale undefined.
float spread_scale(BiwgtPath path, float scale) {
  if (has_scale(path)) return scale;
  return path == BiwgtPath::ZeroMad ? 0.0f : kNaN;
}

}  // namespace

void robcor(const float* x, const float* y, float* u, float* work_u, float* v, float* work_v,
            int n, float& r, float& a, float& b, float c) {
  for (int i = 0; i < n; ++i) {
    u[i] = x[i];
    v[i] = y[i];
  }
  // Every output of biwgt starts fresh on each call, so an early return can never hand on a
  // scale from an earlier series.
  float tx = kNaN, sx = kNaN, ty = kNaN, sy = kNaN;
  float err = 0.0f, ratio_unused = 0.0f;
  int steps = 0;
  std::string_view message;
  const BiwgtPath px = biwgt(u, work_u, c, n, tx, sx, err, ratio_unused, steps, message);
  const BiwgtPath py = biwgt(v, work_v, c, n, ty, sy, err, ratio_unused, steps, message);
  if (!has_scale(px) || !has_scale(py)) {
    r = a = b = kNaN;
    return;
  }
  const float ratio = sy / sx;
  for (int i = 0; i < n; ++i) {
    u[i] = x[i] / sx + y[i] / sy;
    v[i] = x[i] / sx - y[i] / sy;
  }
  float t_sum = kNaN, s_sum = kNaN, t_diff = kNaN, s_diff = kNaN;
  const BiwgtPath ps = biwgt(u, work_u, c, n, t_sum, s_sum, err, ratio_unused, steps, message);
  const BiwgtPath pd = biwgt(v, work_v, c, n, t_diff, s_diff, err, ratio_unused, steps, message);
  const float splus = spread_scale(ps, s_sum);
  const float sminus = spread_scale(pd, s_diff);
  r = (splus * splus - sminus * sminus) / (sminus * sminus + splus * splus);
  b = r * ratio;
  a = ty - b * tx;
}

}  // namespace tavik
