// Speed of the check of the fields a formatted read takes: a table written by a spreadsheet,
// 200 lines of 3000 cells between TABs, each cell in a field of the format "(3000f8.0)" (its
// TAB stop), read with the check of the cells (CellRule::Values) and without it. The check
// must cost about a read more, not the square of the cells of a line.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "textio/io.h"

namespace {

constexpr int kLines = 200;
constexpr int kCells = 3000;
constexpr const char* kFormat = "(3000f8.0)";

std::string table_file() {
  static const std::string path = [] {
    const char* t = std::getenv("TMPDIR");
    std::string dir = std::string(t != nullptr && *t != '\0' ? t : "/tmp") + "/bench_cells_XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
    const std::string file = dir + "/tabbed.txt";
    std::ofstream out(file);
    for (int l = 0; l < kLines; ++l) {
      for (int c = 0; c < kCells; ++c) out << (c > 0 ? "\t" : "") << (c % 7) + 0.25 * (l % 4);
      out << '\n';
    }
    return file;
  }();
  return path;
}

void read_table(benchmark::State& state, textio::CellRule rule) {
  std::vector<float> row(kCells);
  for (auto _ : state) {
    textio::open(3, table_file(), textio::OpenStatus::Old);
    for (int l = 0; l < kLines; ++l) {
      if (!textio::try_read(3, kFormat, {.cells = rule}, std::span<float>(row)).ok()) {
        state.SkipWithError("a line did not read");
        break;
      }
    }
    textio::close(3);
    benchmark::DoNotOptimize(row.data());
  }
}

void BM_TabbedTableChecked(benchmark::State& state) { read_table(state, textio::CellRule::Values); }
void BM_TabbedTableUnchecked(benchmark::State& state) { read_table(state, textio::CellRule::None); }

BENCHMARK(BM_TabbedTableChecked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabbedTableUnchecked)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
