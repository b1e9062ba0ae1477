// Benchmark data of the kernel: series of 200 years like a predictand set (a few common modes
// plus noise) and their correlation matrix, the same for every benchmark of a size.
#pragma once

#include <random>
#include <vector>

#include "tavik/kernel/cross.h"
#include "tavik/kernel/matrix.h"

namespace tavik_bench {

inline constexpr int kYears = 200;

// `vars` series of `years` years: five common modes with random loadings plus as much noise.
inline tavik::Matrix<float> mode_series(int years, int vars, unsigned seed) {
  tavik::Matrix<float> x(years, vars);
  std::mt19937 gen(seed);
  std::normal_distribution<float> normal(0.0f, 1.0f);
  constexpr int kModes = 5;
  std::vector<float> modes(static_cast<std::size_t>(years) * kModes);
  for (float& v : modes) v = normal(gen);
  for (int j = 0; j < vars; ++j) {
    float loading[kModes];
    for (float& v : loading) v = normal(gen);
    for (int i = 0; i < years; ++i) {
      float s = normal(gen);
      for (int k = 0; k < kModes; ++k) s += 0.5f * loading[k] * modes[i * kModes + k];
      x(i, j) = s;
    }
  }
  return x;
}

// The correlation matrix (n x n, full) of n such series of kYears years, as cross makes it.
inline tavik::Matrix<float> correlation_matrix(int n) {
  tavik::Matrix<float> x = mode_series(kYears, n, static_cast<unsigned>(n));
  tavik::Matrix<float> c(n, n);
  std::vector<float> means(n), sds(n);
  tavik::cross(x.view(), kYears, n, means, sds, c.view(), 0, 0, 6);
  return c;
}

}  // namespace tavik_bench
