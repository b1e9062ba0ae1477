// Data files of the whole-program runs: predictor and predictand series stored by series.
#pragma once

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace run_series_data {

// A predictor value of series `seed` in year `y`.
inline double predictor(int seed, int y) {
  return 1.0 + 0.4 * std::sin(1.7 * y + 3.1 * seed) + 0.25 * std::cos(0.37 * y * (seed + 1) + 1.0);
}
// Predictand j (1-based) follows predictor j, with a little of its own.
inline double predictand(int j, int y) {
  return 2.0 + 0.5 * predictor(j, y) + 0.08 * std::sin(0.9 * y + j);
}

// A value in f6.2.
inline std::string f62(double v) {
  char field[32];
  std::snprintf(field, sizeof field, "%6.2f", v);
  return field;
}

// Data stored by series: per series a title line ("<title> <number>"), then its values ten to
// a line in f6.2; value(series, year) gives each value (series from 1).
inline std::string data_file(const std::string& title, int n_series, int first, int n_years,
                             const std::function<double(int, int)>& value) {
  std::string out;
  for (int s = 1; s <= n_series; ++s) {
    out += title + " " + std::to_string(s) + "\n";
    for (int i = 0; i < n_years; ++i) {
      out += f62(value(s, first + i));
      if (i % 10 == 9 || i + 1 == n_years) out += "\n";
    }
  }
  return out;
}

// The same of the given series, each as long as the first.
inline std::string data_file(const std::string& title,
                             const std::vector<std::vector<double>>& series) {
  const int n_years = series.empty() ? 0 : static_cast<int>(series[0].size());
  return data_file(title, static_cast<int>(series.size()), 0, n_years,
                   [&](int s, int t) { return series[s - 1][t]; });
}

}  // namespace run_series_data
