// Speed of the text layer: 2500 rows of 3301 values written under "(i5,10000f8.3)" to a file
// through the units and read back, beside a snprintf/strtof baseline of the same values in the
// same run. The ratios (units / baseline) are printed at the end; peak memory is reported as a
// counter (it must stay near one record, not grow with the file).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "textio/io.h"

namespace {

constexpr int kRows = 2500;
constexpr int kCols = 3301;
constexpr int kFirstYear = 1;
constexpr const char* kRowFormat = "(i5,10000f8.3)";

// The table: values with three decimals between -10 and 990, as in tavik's listings.
const std::vector<float>& table() {
  static const std::vector<float> t = [] {
    std::vector<float> v(static_cast<std::size_t>(kRows) * kCols);
    std::uint32_t s = 12345;
    for (float& x : v) {
      s = s * 1664525u + 1013904223u;
      x = static_cast<float>(static_cast<int>(s >> 8) % 1000000 - 10000) / 1000.0f;
    }
    return v;
  }();
  return t;
}
const float* row(int r) { return table().data() + static_cast<std::size_t>(r) * kCols; }

std::string folder() {
  static const std::string dir = [] {
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string(t != nullptr && *t != '\0' ? t : "/tmp") + "/bench_textio_XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    return tmpl;
  }();
  return dir;
}
std::string units_file() { return folder() + "/units.txt"; }
std::string baseline_file() { return folder() + "/baseline.txt"; }

double peak_rss_mib() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void units_write(const std::string& path) {
  textio::open(18, path, textio::OpenStatus::Unknown);
  for (int r = 0; r < kRows; ++r) {
    std::int32_t year = kFirstYear + r;
    textio::write(18, kRowFormat, year, std::span<const float>(row(r), kCols));
  }
  textio::close(18);
}

void baseline_write(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::vector<char> line(5 + 8 * kCols + 2);
  for (int r = 0; r < kRows; ++r) {
    char* p = line.data();
    p += std::snprintf(p, 6, "%5d", kFirstYear + r);
    const float* v = row(r);
    for (int c = 0; c < kCols; ++c) p += std::snprintf(p, 9, "%8.3f", static_cast<double>(v[c]));
    *p++ = '\n';
    std::fwrite(line.data(), 1, static_cast<std::size_t>(p - line.data()), f);
  }
  std::fclose(f);
}

double units_read(const std::string& path) {
  std::vector<float> values(kCols);
  double sum = 0;
  textio::open(3, path, textio::OpenStatus::Old);
  for (int r = 0; r < kRows; ++r) {
    std::int32_t year = 0;
    textio::read(3, kRowFormat, year, std::span<float>(values));
    sum += year + values[0] + values[kCols - 1];
  }
  textio::close(3);
  return sum;
}

double baseline_read(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  std::vector<float> values(kCols);
  char* line = nullptr;
  std::size_t cap = 0;
  double sum = 0;
  char field[9];
  while (::getline(&line, &cap, f) > 0) {
    std::memcpy(field, line, 5);
    field[5] = '\0';
    int year = static_cast<int>(std::strtol(field, nullptr, 10));
    for (int c = 0; c < kCols; ++c) {
      std::memcpy(field, line + 5 + 8 * c, 8);
      field[8] = '\0';
      values[static_cast<std::size_t>(c)] = std::strtof(field, nullptr);
    }
    sum += year + values[0] + values[kCols - 1];
  }
  std::free(line);
  std::fclose(f);
  return sum;
}

void BM_UnitsWrite(benchmark::State& state) {
  table();
  for (auto _ : state) units_write(units_file());
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
void BM_BaselineWrite(benchmark::State& state) {
  table();
  for (auto _ : state) baseline_write(baseline_file());
}
void BM_UnitsRead(benchmark::State& state) {
  units_write(units_file());
  for (auto _ : state) benchmark::DoNotOptimize(units_read(units_file()));
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
void BM_BaselineRead(benchmark::State& state) {
  baseline_write(baseline_file());
  for (auto _ : state) benchmark::DoNotOptimize(baseline_read(baseline_file()));
}

// The baselines run first so the peak memory counters of the units runs include them.
BENCHMARK(BM_BaselineWrite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UnitsWrite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BaselineRead)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UnitsRead)->Unit(benchmark::kMillisecond)->Iterations(5);

// Prints the usual table and remembers each benchmark's real time for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  double time(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;  // plain text, so the output can be kept in logs
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* units, const char* base) {
    double b = reporter.time(std::string(base) + "/iterations:5");
    double u = reporter.time(std::string(units) + "/iterations:5");
    if (b > 0 && u > 0) std::printf("ratio %-14s units / baseline = %.2f\n", units + 3, u / b);
  };
  ratio("BM_UnitsWrite", "BM_BaselineWrite");
  ratio("BM_UnitsRead", "BM_BaselineRead");
  std::printf("table %d rows x %d values, file %.1f MiB\n", kRows, kCols,
              static_cast<double>(std::filesystem::file_size(units_file())) / (1024.0 * 1024.0));
  std::filesystem::remove_all(folder());
  benchmark::Shutdown();
  return 0;
}
