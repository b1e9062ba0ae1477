// Benchmarks of the atlas reconstruction reader against a plain parse of the same records.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gridclip/atlas.h"
#include "textio/io.h"

namespace {

// Times two ways of turning one generated text file into floats. The first benchmark to run has
// the file written, and both then reopen it in each iteration, so opening and reading the file
// count in both timings. Each reports 2000 x 200 = 400000 values per iteration, which makes their
// item rates directly comparable.
constexpr int kPoints = 2000;
constexpr int kYears = 200;

// An atlas file of kYears rows of kPoints values, written once.
const std::string& atlas_file() {
  static const std::string path = [] {
    const std::string p =
        (std::filesystem::temp_directory_path() / "bench_gridclip_atlas.txt").string();
    std::ofstream out(p);
    out << "title\n";
    char cell[16];
    for (int k = 0; k < kYears; ++k) {
      std::snprintf(cell, sizeof cell, "%5d", 1000 + k);
      out << cell;
      for (int i = 0; i < kPoints; ++i) {
        // The remainder runs from 0 to 1999, so values span -5.000 to 4.995 and fit the 8 columns;
        // k = 0, i = 1 gives 13 / 200 - 5 = -4.935.
        std::snprintf(cell, sizeof cell, "%8.3f", ((k * 7 + i * 13) % 2000) / 200.0 - 5.0);
        out << cell;
      }
      out << '\n';
    }
    return p;
  }();
  return path;
}

void BM_read_atlas_reconstructions(benchmark::State& state) {
  const std::string& path = atlas_file();
  gridclip::Atlas atlas;
  atlas.lon.assign(kPoints, 0.0f);
  atlas.lat.assign(kPoints, 0.0f);
  for (auto _ : state) {
    textio::open(10, path, textio::OpenStatus::Old);
    gridclip::read_atlas_reconstructions(10, path, atlas);
    textio::close(10);
    benchmark::DoNotOptimize(atlas.values.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints * kYears);
}

// Baseline: the same lines cut into 8-column fields and converted with strtof.
void BM_strtof_baseline(benchmark::State& state) {
  const std::string& path = atlas_file();
  std::vector<float> values;
  for (auto _ : state) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    values.clear();
    // copy adds no terminator; the ninth byte stays zero and ends the text for strtof.
    char field[9] = {};
    while (std::getline(in, line)) {
      for (int i = 0; i < kPoints; ++i) {
        // Skips the 5-column year: field 0 starts at column 5, and field 1999 at 15997, ending at
        // the line's length of 16005.
        line.copy(field, 8, static_cast<std::size_t>(5 + 8 * i));
        values.push_back(std::strtof(field, nullptr));
      }
    }
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints * kYears);
}

BENCHMARK(BM_read_atlas_reconstructions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_strtof_baseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
