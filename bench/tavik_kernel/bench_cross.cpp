// cross on the full calibration matrix: 200 years by 6602 columns, 1 and 8 threads.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/tavik_kernel/bench_threads.h"
#include "tavik/kernel/cross.h"

namespace {

void BM_cross(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int m = static_cast<int>(state.range(1));
  tavik_bench::set_threads(static_cast<int>(state.range(2)));
  tavik::Matrix<float> x(n, m);
  std::mt19937 gen(1);
  std::normal_distribution<float> dist(0.0f, 1.0f);
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) x(i, j) = dist(gen) + 0.01f * static_cast<float>(i % 17);
  std::vector<float> means(m), sds(m);
  tavik::Matrix<float> corr(m, m);
  for (auto _ : state) {
    tavik::cross(x.view(), n, m, means, sds, corr.view(), 0, 0, 6);
    benchmark::DoNotOptimize(corr.data());
  }
  state.counters["threads"] = static_cast<double>(state.range(2));
}

BENCHMARK(BM_cross)
    ->ArgNames({"years", "cols", "threads"})
    ->Args({200, 6602, 1})
    ->Args({200, 6602, 2})
    ->Args({200, 6602, 4})
    ->Args({200, 6602, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
