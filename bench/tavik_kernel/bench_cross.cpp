// cross on the full calibration matrix (200 years by 6602 columns) and on one variable set
// (200 years by 3301 columns), beside a baseline that does the same job with BLAS: column
// means and standard deviations, the centred matrix and its cross-products by ssyrk (OpenBLAS),
// scaled to correlations; 1 and N threads. Compare the times within one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/tavik_kernel/bench_data.h"
#include "bench/tavik_kernel/bench_threads.h"
#include "tavik/kernel/cross.h"

#ifdef HAVE_OPENBLAS
extern "C" void ssyrk_(const char* uplo, const char* trans, const int* n, const int* k,
                       const float* alpha, const float* a, const int* lda, const float* beta,
                       float* c, const int* ldc, std::size_t, std::size_t);
#endif

namespace {

void BM_cross(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  const int n = tavik_bench::kYears;
  tavik_bench::set_threads(threads);
  const tavik::Matrix<float> x = tavik_bench::mode_series(n, m, 1);
  std::vector<float> means(m), sds(m);
  tavik::Matrix<float> corr(m, m);
  tavik::Matrix<float> work = x;
  for (auto _ : state) {
    tavik::cross(work.view(), n, m, means, sds, corr.view(), 0, 0, 6);
    benchmark::DoNotOptimize(corr.data());
  }
  tavik_bench::report(state, threads);
}

#ifdef HAVE_OPENBLAS
// Means and standard deviations (divisor N) in two passes, the centred matrix, its lower
// cross-product triangle by ssyrk, each element divided by N and both standard deviations,
// and the upper triangle mirrored: what cross returns.
void BM_ssyrk_correlation(benchmark::State& state) {
  int m = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  int n = tavik_bench::kYears;
  tavik_bench::set_baseline_threads(threads);
  const tavik::Matrix<float> x = tavik_bench::mode_series(n, m, 1);
  std::vector<float> means(m), sds(m);
  tavik::Matrix<float> centred(n, m), corr(m, m);
  for (auto _ : state) {
    for (int j = 0; j < m; ++j) {
      const float* col = x.cview().col(j);
      float s = 0.0f;
      for (int i = 0; i < n; ++i) s += col[i];
      means[j] = s / static_cast<float>(n);
      float* c = centred.view().col(j);
      float ss = 0.0f;
      for (int i = 0; i < n; ++i) {
        c[i] = col[i] - means[j];
        ss += c[i] * c[i];
      }
      sds[j] = std::sqrt(ss / static_cast<float>(n));
    }
    const float one = 1.0f, zero = 0.0f;
    ssyrk_("L", "T", &m, &n, &one, centred.data(), &n, &zero, corr.data(), &m, 1, 1);
    for (int k = 0; k < m; ++k) {
      float* ck = corr.view().col(k);
      for (int j = k; j < m; ++j) ck[j] = ck[j] / static_cast<float>(n) / (sds[j] * sds[k]);
    }
    for (int k = 0; k < m; ++k)
      for (int j = k + 1; j < m; ++j) corr(k, j) = corr(j, k);
    benchmark::DoNotOptimize(corr.data());
  }
  tavik_bench::report(state, threads);
}
#endif

void cross_args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"cols", "threads"});
  for (int m : {3301, 6602})
    for (int t : tavik_bench::thread_counts()) b->Args({m, t});
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
}

BENCHMARK(BM_cross)->Apply(cross_args);
#ifdef HAVE_OPENBLAS
BENCHMARK(BM_ssyrk_correlation)->Apply(cross_args);
#endif

}  // namespace

TAVIK_BENCHMARK_MAIN()
