// htdql at n = 500, 1000, 2000 beside OpenBLAS's ssyev (all eigenvalues and eigenvectors) on
// the same matrices in the same run, 1 and 8 threads.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/tavik_kernel/bench_threads.h"
#include "tavik/kernel/eigen.h"

#ifdef HAVE_OPENBLAS
extern "C" void ssyev_(const char* jobz, const char* uplo, const int* n, float* a, const int* lda,
                       float* w, float* work, const int* lwork, int* info, std::size_t,
                       std::size_t);
#endif

namespace {

// A random symmetric matrix with unit diagonal, the same for every benchmark of order n.
tavik::Matrix<float> test_matrix(int n) {
  tavik::Matrix<float> a(n, n);
  std::mt19937 gen(static_cast<unsigned>(n));
  std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
  for (int j = 0; j < n; ++j) {
    a(j, j) = 1.0f;
    for (int i = j + 1; i < n; ++i) a(i, j) = a(j, i) = dist(gen);
  }
  return a;
}

void BM_htdql(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  tavik_bench::set_threads(static_cast<int>(state.range(1)));
  const tavik::Matrix<float> a0 = test_matrix(n);
  tavik::Matrix<float> a = a0;
  std::vector<float> d(n), e(n);
  for (auto _ : state) {
    state.PauseTiming();
    a = a0;
    state.ResumeTiming();
    int order = n;
    if (!tavik::htdql(order, d, e, a.view())) state.SkipWithError("htdql failed");
    benchmark::DoNotOptimize(a.data());
  }
}

#ifdef HAVE_OPENBLAS
void BM_ssyev(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  tavik_bench::set_baseline_threads(static_cast<int>(state.range(1)));
  const tavik::Matrix<float> a0 = test_matrix(n);
  tavik::Matrix<float> a = a0;
  std::vector<float> w(n);
  int lwork = -1, info = 0;
  float query = 0;
  ssyev_("V", "L", &n, a.data(), &n, w.data(), &query, &lwork, &info, 1, 1);
  lwork = static_cast<int>(query);
  std::vector<float> work(lwork);
  for (auto _ : state) {
    state.PauseTiming();
    a = a0;
    state.ResumeTiming();
    ssyev_("V", "L", &n, a.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
    if (info != 0) state.SkipWithError("ssyev failed");
    benchmark::DoNotOptimize(a.data());
  }
}
#endif

void eigen_args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"n", "threads"});
  for (int n : {500, 1000, 2000})
    for (int t : {1, 2, 4, 8}) b->Args({n, t});
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
}

BENCHMARK(BM_htdql)->Apply(eigen_args);
#ifdef HAVE_OPENBLAS
BENCHMARK(BM_ssyev)->Apply(eigen_args);
#endif

}  // namespace

BENCHMARK_MAIN();
