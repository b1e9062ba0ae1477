// Reading a decade-format ring-width network through readit (replayed dialogue), against a
// baseline that only reads the same lines as text.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tavik/input/readit.h"
#include "textio/io.h"

namespace {

constexpr int kSeries = 1000;
constexpr int kYears = 500;  // 1501-2000

// A folder holding the network (each series a title line and 51 decade lines ended by 999)
// and the answer log of a run that reads it.
class TreeRingFiles {
 public:
  TreeRingFiles() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bench_trees_XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
    std::ofstream data(dir_ / "data.txt");
    for (int s = 0; s < kSeries; ++s) {
      char id[16];
      std::snprintf(id, sizeof id, "S%07d", s + 1);
      data << "Site title of series " << s + 1 << "\n";
      int year = 1501;
      data << id << year;
      for (int i = 0; i <= kYears; ++i) {
        if (year % 10 == 0 && i > 0 && i <= kYears) data << "\n" << id << year;
        char field[16];
        std::snprintf(field, sizeof field, "%6d", i == kYears ? 999 : (s * 7 + i * 13) % 900);
        data << field;
        ++year;
      }
      data << "\n";
    }
    std::ofstream log(dir_ / "log.txt");
    log << " Raw ring width option:              1\n"
        << " No tree-ring coordinates data:      0\n"
        << " Tree-ring coordinates format:    None\n"
        << " Common period okay:                 y\n";
  }
  ~TreeRingFiles() { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

const TreeRingFiles& files() {
  static const TreeRingFiles f;
  return f;
}

void BM_ReaditRingWidths(benchmark::State& state) {
  std::istringstream in;
  std::ostringstream out;
  textio::set_console(in, out, false);
  tavik::Matrix<float> x, work, coords;
  tavik::VariableSetRecord record;
  for (auto _ : state) {
    textio::open(6, files().path("listing.txt"), textio::OpenStatus::Unknown);
    textio::open(10, files().path("log.txt"), textio::OpenStatus::Old);
    textio::open(3, files().path("data.txt"), textio::OpenStatus::Old);
    tavik::readit(x, work, record, 'c', 2500, 3301, 3, 6, 'Y', coords);
    textio::reset_units();
    out.str("");
  }
  textio::set_console(std::cin, std::cout, false);
  if (record.n_vars != kSeries || record.n_years != kYears) state.SkipWithError("wrong network");
  benchmark::DoNotOptimize(x.data());
}
BENCHMARK(BM_ReaditRingWidths)->Unit(benchmark::kMillisecond);

// Baseline: every line of the file read as an 80-character text.
void BM_LinesAsText(benchmark::State& state) {
  textio::Text line(80);
  for (auto _ : state) {
    textio::open(3, files().path("data.txt"), textio::OpenStatus::Old);
    while (textio::try_read(3, "(A80)", line).ok()) benchmark::DoNotOptimize(line.data());
    textio::reset_units();
  }
}
BENCHMARK(BM_LinesAsText)->Unit(benchmark::kMillisecond);

}  // namespace
