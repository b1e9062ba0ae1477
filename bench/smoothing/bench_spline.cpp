// Benchmarks of spline against mnsd (two linear passes) on the same series, at the sizes of a
// long chronology and of the programs' capacity.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "smoothing/mnsd.h"
#include "smoothing/spline.h"

namespace {

// Times a spline fit and a mean and standard deviation pass over the same synthetic series, a sine
// around 1 with a small sawtooth that repeats every 97 points. The series depends only on its
// length, so both benchmarks get identical input at 1000 and at 10000 points. Input and output
// storage is set up before the timed loops, and items are counted as points, so rates can be
// compared across sizes.
std::vector<float> series(std::int64_t n) {
  std::vector<float> y(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < y.size(); ++i) {
    y[i] = static_cast<float>(1.0 + 0.3 * std::sin(0.21 * static_cast<double>(i)) +
                              0.001 * static_cast<double>(i % 97));
  }
  return y;
}

void BM_spline(benchmark::State& state) {
  const std::vector<float> y = series(state.range(0));
  std::vector<float> ys(y.size());
  float p = 0.0f;
  for (auto _ : state) {
    smoothing::spline(static_cast<std::int32_t>(y.size()), y, ys, p, 32,
                      smoothing::kSeriesSplineCapacity);
    benchmark::DoNotOptimize(ys.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_mnsd_baseline(benchmark::State& state) {
  const std::vector<float> y = series(state.range(0));
  float mean = 0.0f;
  float sd = 0.0f;
  for (auto _ : state) {
    smoothing::mnsd(y, static_cast<std::int32_t>(y.size()), mean, sd);
    benchmark::DoNotOptimize(sd);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_spline)->Arg(1000)->Arg(10000);
BENCHMARK(BM_mnsd_baseline)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
