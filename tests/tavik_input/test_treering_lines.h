// Builders of tree-ring data files for the tests: decade-format series, header lines with
// coordinates in fixed columns, compact-format series.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tavik::test {

// `text` placed at 1-based column `col` of `line` (grown with blanks as needed).
inline std::string place(std::string line, int col, const std::string& text) {
  if (line.size() < static_cast<std::size_t>(col - 1 + text.size()))
    line.resize(col - 1 + text.size(), ' ');
  line.replace(col - 1, text.size(), text);
  return line;
}

// One series in the decade format: ring widths (rw, values in hundredths, end marker 999) or
// indices (values in thousandths with sample depth 1, end marker 9990). The first line holds
// the years from `first` to the end of its decade; `end` appends the end marker.
inline std::string decade_series(bool rw, std::string id, int first, std::vector<int> v,
                                 bool end = true) {
  if (end) v.push_back(rw ? 999 : 9990);
  const int p = ((first % 10) + 10) % 10;
  std::string out;
  std::size_t i = 0;
  for (int line_no = 0; i < v.size(); ++line_no) {
    const int year = line_no == 0 ? first : first - p + 10 * line_no;
    int from = 0;
    int to = 10;
    if (line_no == 0) (rw ? to : from) = rw ? 10 - p : p;
    std::string l = id;
    l.resize(rw ? 8 : 6, ' ');
    char buf[24];
    std::snprintf(buf, sizeof buf, "%4d", year);
    l += buf;
    for (int f = 0; f < 10; ++f) {
      if (f >= from && f < to && i < v.size()) {
        if (rw)
          std::snprintf(buf, sizeof buf, "%6d", v[i]);
        else
          std::snprintf(buf, sizeof buf, "%4d%3d", v[i], 1);
        ++i;
        l += buf;
      } else {
        l += rw ? "      " : "       ";
      }
    }
    out += l + "\n";
  }
  return out;
}

inline std::vector<int> ramp_ints(int start, int n) {
  std::vector<int> v;
  for (int k = 0; k < n; ++k) v.push_back(start + k);
  return v;
}

// A Pell header line: latitude degrees and minutes in columns 35-37 and 39-40, longitude in
// 43-46 and 48-49.
inline std::string pell_title(const std::string& name, const std::string& lat_deg,
                              const std::string& lat_min, const std::string& lon_deg,
                              const std::string& lon_min) {
  std::string l = place(name, 35, lat_deg);
  l = place(l, 39, lat_min);
  l = place(l, 43, lon_deg);
  return place(l, 48, lon_min);
}

// An ITRDB second header line: latitude in columns 47-49 and 50-51, longitude in 52-55 and
// 56-57.
inline std::string itrdb_title(const std::string& name, const std::string& lat_deg,
                               const std::string& lat_min, const std::string& lon_deg,
                               const std::string& lon_min) {
  std::string l = place(name, 47, lat_deg);
  l = place(l, 50, lat_min);
  l = place(l, 52, lon_deg);
  return place(l, 56, lon_min);
}

// A compact header: two characters, value count in columns 3-10, first year in 13-20, the
// values format from column 23.
inline std::string compact_header(const std::string& lead, int count, int first,
                                  const std::string& format) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%8d  %8d  ", count, first);
  std::string l = lead;
  l.resize(2, ' ');
  return l + buf + format;
}

// A line that announces a compact series: `text` with "#" in column 80.
inline std::string compact_mark(const std::string& text) { return place(text, 80, "#"); }

}  // namespace tavik::test
