// verify on 100 + 100 years, beside its two heaviest parts on the same data: the bootstrap
// (crosval2) and Kendall's tau (kendl1), and robcor and spear. Compare the times within one
// run. For the one-core figure run with OMP_NUM_THREADS=1 (cross, called by verify, has
// OpenMP loops of its own).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "tavik/kernel/biweight.h"
#include "tavik/kernel/correlation_measures.h"
#include "tavik/kernel/matrix.h"
#include "tavik/kernel/rece.h"
#include "tavik/kernel/verify.h"

namespace {

// Times verify and four separate statistics on one shared pair of synthetic series, an actual one
// and an estimate correlated with it. The series are built on first use and then only read, so the
// order or selection of benchmarks does not change the data. Work arrays and result variables are
// created before each timed loop, which leaves mainly the calls themselves in the figures.
constexpr int kYears = 200;  // two blocks of 100

// Each year takes three draws for the actual value and then a fourth for the estimate, so
// reordering the draws changes the data. Subtracting 1.5 centres the sum of three uniform draws on
// zero. With a = 0.5 and a fourth draw of 0.75, the estimate is 0.3 + 0.1 = 0.4.
struct Series {
  std::vector<float> actual, estimate;
  Series() {
    tavik::WichmannHill rand;
    for (int i = 0; i < kYears; ++i) {
      const float a = tavik::random(rand) + tavik::random(rand) + tavik::random(rand) - 1.5f;
      actual.push_back(a);
      estimate.push_back(0.6f * a + 0.4f * (tavik::random(rand) - 0.5f));
    }
  }
};

const Series& series() {
  static const Series s;
  return s;
}

void BM_verify(benchmark::State& state) {
  const Series& s = series();
  tavik::Matrix<float> pair(200, 7);
  tavik::Matrix<float> corr(2, 2);
  std::array<float, 2> means{}, sds{};
  std::array<float, tavik::kStatCount> stats{};
  for (int i = 0; i < kYears; ++i) {
    // Only the first two of the seven columns are filled, once before timing; the matrix is not
    // refilled between iterations.
    pair(i, 0) = s.actual[i];
    pair(i, 1) = s.estimate[i];
  }
  for (auto _ : state) {
    tavik::verify(pair.view(), 0.1f, 100, 1801, 100, 1951, means, sds, corr.view(), 's', 6,
                  stats);
    benchmark::DoNotOptimize(stats.data());
  }
}
BENCHMARK(BM_verify)->Unit(benchmark::kMicrosecond);

void BM_crosval2(benchmark::State& state) {
  const Series& s = series();
  float re = 0, ce = 0;
  for (auto _ : state) {
    // Uses the same 0.1f that verify is given above, over all 200 years.
    tavik::crosval2(s.actual.data(), s.estimate.data(), kYears, 0.1f, re, ce);
    benchmark::DoNotOptimize(re);
    benchmark::DoNotOptimize(ce);
  }
}
BENCHMARK(BM_crosval2)->Unit(benchmark::kMicrosecond);

void BM_kendl1(benchmark::State& state) {
  const Series& s = series();
  float tau = 0, z = 0, p = 0;
  for (auto _ : state) {
    tavik::kendl1(s.actual.data(), s.estimate.data(), kYears, tau, z, p);
    benchmark::DoNotOptimize(tau);
  }
}
BENCHMARK(BM_kendl1)->Unit(benchmark::kMicrosecond);

void BM_robcor(benchmark::State& state) {
  const Series& s = series();
  std::vector<float> u(kYears), wu(kYears), v(kYears), wv(kYears);
  float r = 0, a = 0, b = 0;
  for (auto _ : state) {
    // The estimate goes first here, while the other direct calls pass the actual series first.
    tavik::robcor(s.estimate.data(), s.actual.data(), u.data(), wu.data(), v.data(), wv.data(),
                  kYears, r, a, b, 9.0f);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_robcor)->Unit(benchmark::kMicrosecond);

void BM_spear(benchmark::State& state) {
  const Series& s = series();
  std::vector<float> w1(kYears), w2(kYears);
  float d, zd, probd, rs, t, probrs;
  for (auto _ : state) {
    tavik::spear(s.actual.data(), s.estimate.data(), kYears, w1.data(), w2.data(), d, zd, probd,
                 rs, t, probrs);
    benchmark::DoNotOptimize(rs);
  }
}
BENCHMARK(BM_spear)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
