// Data files of the whole-program runs: predictor and predictand series stored by series.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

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

// Data stored by series: a title line, then ten values per line in f6.2.
inline std::string data_file(const std::string& title, int n_series, int first, int n_years,
                             double (*value)(int, int)) {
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

}  // namespace run_series_data
