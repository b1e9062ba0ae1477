// Input files of the whole-program tests: data stored by series.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace series_file {

// Data stored by series: per series a title line ("<title> <number>"), then its values ten to
// a line in f6.2; value(series, year) gives each value (series from 1).
inline std::string data_file(const std::string& title, int n_series, int first, int n_years,
                             const std::function<double(int, int)>& value) {
  std::string out;
  for (int s = 1; s <= n_series; ++s) {
    out += title + " " + std::to_string(s) + "\n";
    for (int i = 0; i < n_years; ++i) {
      char v[16];
      std::snprintf(v, sizeof v, "%6.2f", value(s, first + i));
      out += v;
      out += (i % 10 == 9 || i + 1 == n_years) ? "\n" : "";
    }
  }
  return out;
}

}  // namespace series_file
