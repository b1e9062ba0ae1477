// htdql on correlation matrices of 200-year series at n = 130, 240, 500, 1000, 2000 and 3301
// beside LAPACK's ssyev from OpenBLAS (all eigenvalues and eigenvectors of the same matrix) in
// the same run, on 1 and N threads (N: the processors of the machine), with the load of the
// machine. Compare the times within one run.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "bench/tavik_kernel/bench_data.h"
#include "bench/tavik_kernel/bench_threads.h"
#include "tavik/kernel/eigen.h"

#ifdef HAVE_OPENBLAS
extern "C" void ssyev_(const char* jobz, const char* uplo, const int* n, float* a, const int* lda,
                       float* w, float* work, const int* lwork, int* info, std::size_t,
                       std::size_t);
#endif

namespace {

const tavik::Matrix<float>& test_matrix(int n) {
  static std::map<int, tavik::Matrix<float>> cache;
  auto it = cache.find(n);
  if (it == cache.end()) it = cache.emplace(n, tavik_bench::correlation_matrix(n)).first;
  return it->second;
}

void BM_htdql(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  const tavik::Matrix<float>& a0 = test_matrix(n);
  tavik_bench::set_threads(threads);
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
  tavik_bench::report(state, threads);
}

#ifdef HAVE_OPENBLAS
void BM_ssyev(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  const tavik::Matrix<float>& a0 = test_matrix(n);
  tavik_bench::set_baseline_threads(threads);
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
  tavik_bench::report(state, threads);
}
#endif

// Each size with 1 and N threads for htdql, then the same for ssyev, so that the ratios of
// one size are measured close together.
void eigen_args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"n", "threads"});
  for (int n : {130, 240, 500, 1000, 2000, 3301})
    for (int t : tavik_bench::thread_counts()) b->Args({n, t});
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
}

BENCHMARK(BM_htdql)->Apply(eigen_args);
#ifdef HAVE_OPENBLAS
BENCHMARK(BM_ssyev)->Apply(eigen_args);
#endif

}  // namespace

TAVIK_BENCHMARK_MAIN()
