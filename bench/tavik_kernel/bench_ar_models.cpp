// armodl on a predictor-sized matrix (2500 years) and a predictand-sized one (200 years) of AR(2)
// series, beside a baseline on the same data: one pass of column sums and a centring pass, the
// least any per-column fit and prewhitening must do. Compare the times within one run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <vector>

#include "tavik/kernel/ar_models.h"
#include "tavik/kernel/matrix.h"
#include "textio/io.h"

namespace {

tavik::Matrix<float> ar_matrix(int years, int vars) {
  tavik::Matrix<float> x(years, vars);
  std::mt19937 gen(7);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  for (int j = 0; j < vars; ++j) {
    float a = 0, b = 0;
    for (int i = 0; i < years; ++i) {
      const float v = 0.5f * a + 0.2f * b + noise(gen);
      b = a;
      a = v;
      x(i, j) = 10.0f + v;
    }
  }
  return x;
}

// The listing goes to a scratch file on unit 6.
struct Listing {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / "bench_ar_models_listing.txt";
  Listing() { textio::open(6, path.string(), textio::OpenStatus::Unknown); }
  ~Listing() {
    textio::close(6);
    std::filesystem::remove(path);
  }
};

void BM_armodl(benchmark::State& state) {
  const int years = static_cast<int>(state.range(0)), vars = static_cast<int>(state.range(1));
  const tavik::Matrix<float> data = ar_matrix(years, vars);
  tavik::Matrix<float> table(tavik::kArTableRows, vars);
  std::vector<float> w1(years + tavik::kArMaxOrder), w2(years), w3(years);
  Listing listing;
  for (auto _ : state) {
    state.PauseTiming();
    tavik::Matrix<float> x = data;
    state.ResumeTiming();
    tavik::armodl(x, table, years, vars, 1, years, 1, w1, w2, w3, 6, years + tavik::kArMaxOrder,
                  tavik::kArMaxOrder);
    benchmark::DoNotOptimize(x.data());
  }
}

void BM_baseline_sum_and_centre(benchmark::State& state) {
  const int years = static_cast<int>(state.range(0)), vars = static_cast<int>(state.range(1));
  const tavik::Matrix<float> data = ar_matrix(years, vars);
  for (auto _ : state) {
    state.PauseTiming();
    tavik::Matrix<float> x = data;
    state.ResumeTiming();
    for (int j = 0; j < vars; ++j) {
      float* c = x.view().col(j);
      float s = 0;
      for (int i = 0; i < years; ++i) s += c[i];
      const float m = s / static_cast<float>(years);
      for (int i = 0; i < years; ++i) c[i] -= m;
    }
    benchmark::DoNotOptimize(x.data());
  }
}

BENCHMARK(BM_armodl)->Args({2500, 500})->Args({200, 3301})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_baseline_sum_and_centre)
    ->Args({2500, 500})
    ->Args({200, 3301})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
