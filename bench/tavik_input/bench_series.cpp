// Reading data stored by series through readit (replayed dialogue), against a baseline of the
// same formatted reads without the reader's dialogue, title handling and retention.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tavik/input/readit.h"
#include "textio/io.h"

namespace {

constexpr int kSeries = 1000;
constexpr int kYears = 200;

// A folder holding the data file (each series a title line and 20 lines of "(10f8.2)") and
// the answer log of a run that reads it.
class Files {
 public:
  Files() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bench_series_XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
    std::ofstream data(dir_ / "data.txt");
    for (int s = 0; s < kSeries; ++s) {
      data << "Series " << s + 1 << "\n";
      for (int i = 0; i < kYears; ++i) {
        char field[16];
        std::snprintf(field, sizeof field, "%8.2f", 0.01 * ((s * 7 + i * 13) % 1000));
        data << field << (i % 10 == 9 ? "\n" : "");
      }
    }
    std::ofstream log(dir_ / "log.txt");
    log << " Sequential data option:             4\n"
        << " No series coordinates data:         0\n"
        << " Series coordinates format:       None\n"
        << " Number of series:                 " << kSeries << "\n"
        << " Same years and format               Y\n"
        << " First year:                      1801\n"
        << " Last year:                       2000\n"
        << " Data format:                     (10f8.2)\n"
        << " COMMON PERIOD OKAY:                 Y\n";
  }
  ~Files() { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

const Files& files() {
  static const Files f;
  return f;
}

void BM_ReaditSeries(benchmark::State& state) {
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
  benchmark::DoNotOptimize(x.data());
}
BENCHMARK(BM_ReaditSeries)->Unit(benchmark::kMillisecond);

// Baseline: the title line as text and the values under the format, series after series.
void BM_PlainFormattedReads(benchmark::State& state) {
  tavik::Matrix<float> x(2500, kSeries);
  textio::Text title(80);
  for (auto _ : state) {
    textio::open(3, files().path("data.txt"), textio::OpenStatus::Old);
    for (int s = 0; s < kSeries; ++s) {
      textio::read(3, "(a)", title);
      textio::read(3, "(10f8.2)", std::span<float>(x.view().col(s), kYears));
    }
    textio::reset_units();
  }
  benchmark::DoNotOptimize(x.data());
}
BENCHMARK(BM_PlainFormattedReads)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
