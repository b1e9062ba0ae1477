// moment, indexx, acf: moments of a series, its order from largest to smallest, and its
// autocorrelations.
#include "tavik/kernel/moments.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "textio/io.h"


namespace tavik {
namespace {

// A pause line of moment: the text on the console, then the run waits for Return.
void show_pause(std::string_view text) { textio::pause(text); }

void check_length(const char* routine, int n, std::size_t size) {
  if (n > 0 && static_cast<std::size_t>(n) > size)
    throw std::length_error(std::string(routine) + ": n exceeds the array passed");
}

// Whether the skewness and kurtosis of the 4-byte sums hold: the sum of the fourth powers,
// the squared variance and the cubed standard deviation are finite normal 4-byte reals.
// Deviations above about 1e9 overflow the fourth powers (a predictand in units of 1e9 and
// more), and below about 1e-10 the fourth powers fall out of the normal range and lose their
// digits (or vanish, and 0/0 is not a number).
bool within_float_range(float fourth_sum, float variance, float sd, float n) {
  const float denominators[] = {n * (variance * variance), n * (sd * sd * sd)};
  if (!(fourth_sum >= std::numeric_limits<float>::min()) || !std::isfinite(fourth_sum))
    return false;
  for (const float d : denominators)
    if (!(d >= std::numeric_limits<float>::min()) || !std::isfinite(d)) return false;
  return true;
}

}  // namespace

void moment(std::span<const float> x, int n, float& mean, float& average_deviation, float& sd,
            float& variance, float& skewness, float& kurtosis) {
  check_length("moment", n, x.size());
  if (n < 2) show_pause("N must be at least 2");
  const float rn = static_cast<float>(n);
  float s = 0.0f;
  for (int i = 0; i < n; ++i) s += x[i];
  mean = s / rn;
  // All values equal: the mean is that value, so that no rounding residue of the sum makes
  // the deviations non-zero (and a constant series takes the zero-variance path).
  bool constant = n > 1;
  for (int i = 1; i < n && constant; ++i) constant = x[i] == x[0];
  if (constant) mean = x[0];
  float adev = 0.0f, var = 0.0f, skew = 0.0f, curt = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float d = x[i] - mean;
    adev += std::fabs(d);
    float p = d * d;
    var += p;
    p = p * d;
    skew += p;
    p = p * d;
    curt += p;
  }
  average_deviation = adev / rn;
  variance = var / (rn - 1.0f);
  sd = std::sqrt(variance);
  if (variance == 0.0f) {
    show_pause("no skew or kurtosis when zero variance");
    skewness = skew;
    kurtosis = curt;
    return;
  }
  if (within_float_range(curt, variance, sd, rn)) {
    skewness = skew / (rn * (sd * sd * sd));
    kurtosis = curt / (rn * (variance * variance)) - 3.0f;
    return;
  }
  // The same moments from 8-byte powers of the same deviations, where the 4-byte ones would
  // overflow or underflow: |skewness| stays below sqrt(n) and the kurtosis below n.
  double s2 = 0.0, s3 = 0.0, s4 = 0.0;
  for (int i = 0; i < n; ++i) {
    const double d = x[i] - mean;
    s2 += d * d;
    s3 += d * d * d;
    s4 += d * d * d * d;
  }
  const double var8 = s2 / static_cast<double>(n - 1);
  const double n8 = static_cast<double>(n);
  skewness = static_cast<float>(s3 / (n8 * (var8 * std::sqrt(var8))));
  kurtosis = static_cast<float>(s4 / (n8 * (var8 * var8)) - 3.0);
}

void indexx(int n, std::span<const float> array, std::span<int> index) {
  if (n < 1) return;
  check_length("indexx", n, array.size());
  check_length("indexx", n, index.size());
  // Heapsort with the 1-based indices of the method; idx(p) is index[p - 1], the values
  // stored are 0-based.
  auto idx = [&](int p) -> int& { return index[p - 1]; };
  auto val = [&](int p) { return array[idx(p)]; };
  for (int j = 1; j <= n; ++j) idx(j) = j - 1;
  if (n == 1) return;
  int l = n / 2 + 1;
  int r = n;
  for (;;) {
    int t;
    if (l > 1) {
      --l;
      t = idx(l);
    } else {
      t = idx(r);
      idx(r) = idx(1);
      if (--r == 1) {
        idx(1) = t;
        return;
      }
    }
    const float q = array[t];
    int i = l;
    int j = l + l;
    while (j <= r) {
      if (j < r && val(j) > val(j + 1)) ++j;  // the smaller child goes up
      if (q > val(j)) {
        idx(i) = idx(j);
        i = j;
        j += j;
      } else {
        j = r + 1;
      }
    }
    idx(i) = t;
  }
}

void acf(std::span<float> x, int n, int m, std::span<float> autocorrelations,
         std::span<float> partials, std::span<float> bounds) {
  check_length("acf", n, x.size());
  check_length("acf", m + 1, autocorrelations.size());
  check_length("acf", m + 1, partials.size());
  check_length("acf", m + 1, bounds.size());
  if (n < 1 || m < 0) return;
  const float rn = static_cast<float>(n);
  float s = 0.0f;
  for (int i = 0; i < n; ++i) s += x[i];
  const float mean = s / rn;
  float ss = 0.0f;
  for (int i = 0; i < n; ++i) ss += (x[i] - mean) * (x[i] - mean);
  const float sd = std::sqrt(ss / rn);
  float* r = autocorrelations.data();
  float* pac = partials.data();
  const float root_n = std::sqrt(rn);

  bool constant = true;
  for (int i = 1; i < n && constant; ++i) constant = x[i] == x[0];
  if (constant || sd == 0.0f) {
    // No variance (whatever rounding residue the mean leaves): nothing correlates, and the
    // series stays exactly as it came.
    for (int k = 0; k <= m; ++k) r[k] = pac[k] = 0.0f;
  } else {
    for (int i = 0; i < n; ++i) x[i] = (x[i] - mean) / sd;
#pragma omp parallel for schedule(static) if (m > 8)
    for (int k = 1; k <= m + 1; ++k) {
      float lag_sum = 0.0f;
      for (int i = k; i < n; ++i) lag_sum += x[i] * x[i - k];
      r[k - 1] = lag_sum / rn;
    }
    // Durbin-Levinson recursion: phi holds the partial-regression coefficients
    // (1-based, phi[1..j]) of the model of order j.
    pac[0] = r[0];
    std::vector<float> phi(static_cast<std::size_t>(m) + 2, 0.0f);
    for (int j = 1; j <= m; ++j) {
      phi[j] = pac[j - 1];
      for (int k = 1; k <= j / 2; ++k) {
        const float lo = phi[k];
        const float hi = phi[j - k];
        phi[k] = lo - pac[j - 1] * hi;
        if (k != j - k) phi[j - k] = hi - pac[j - 1] * lo;
      }
      float top = 0.0f, bottom = 0.0f;
      for (int k = 1; k <= j; ++k) top += phi[k] * r[j - k];
      for (int k = 1; k <= j; ++k) bottom += phi[k] * r[k - 1];
      pac[j] = (r[j] - top) / (1.0f - bottom);
    }
    for (int i = 0; i < n; ++i) x[i] = x[i] * sd + mean;
  }
  // Bartlett's bounds.
  bounds[0] = 2.0f / root_n;
  for (int j = 2; j <= m + 1; ++j) {
    float sq = 0.0f;
    for (int i = 1; i <= j - 1; ++i) sq += r[i - 1] * r[i - 1];
    bounds[j - 1] = 2.0f * std::sqrt(1.0f + 2.0f * sq) / root_n;
  }
}

}  // namespace tavik
