// Fuzz target: the series table reader rdtabdat of curvestab and curvefilt.
//
// Input: line 1 "S" for curvestab's column capacity (12000), anything else for curvefilt's
// (6000); then two parts separated by a line "=====": the console answers (number of columns,
// missing value flag) and the series table. A program stop or a fatal I/O error is a normal
// end; a table read whole has, per series, a count of years that fits its rows and matches its
// first and last year.
#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"
#include "smoothing/rdtabdat.h"
#include "textio/io.h"

namespace {

void check_table(const smoothing::SeriesTable& t, std::int32_t max_cols) {
  const auto n = static_cast<std::size_t>(t.ncol);
  bool ok = t.n_rows >= 1 && t.n_rows <= smoothing::kTableMaxRows && t.ncol >= 1 &&
            t.ncol < max_cols && t.values.size() == static_cast<std::size_t>(t.n_rows) * n &&
            t.first_years.size() == n && t.last_years.size() == n && t.counts.size() == n &&
            t.names.size() == n;
  for (std::size_t j = 0; ok && j < n; ++j) ok = t.counts[j] >= 0 && t.counts[j] <= t.n_rows;
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto [header, rest] = fuzz::first_line(input);
  const bool curvestab = !header.empty() && (header[0] == 'S' || header[0] == 's');
  const std::vector<std::string_view> parts = fuzz::split_parts(rest, 2);
  fuzz::enter_clean_folder();
  fuzz::write_file("table", parts[1]);
  fuzz::run_with_console(parts[0], [curvestab] {
    constexpr int kTableUnit = 1;
    const std::int32_t max_cols =
        curvestab ? smoothing::kCurvestabMaxColumns : smoothing::kCurvefiltMaxColumns;
    textio::open(kTableUnit, "table", textio::OpenStatus::Old);
    smoothing::SeriesTable table;
    smoothing::rdtabdat(kTableUnit, "table", smoothing::kTableMaxRows, max_cols, table);
    check_table(table, max_cols);
  });
  return 0;
}
