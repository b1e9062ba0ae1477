// htdql and gmas: Householder tridiagonalisation, QL iterations, descending sort, signs.
//
// The arithmetic of every element is that of tred2 and tql2 (Wilkinson and Reinsch,
// Handbook for Automatic Computation II, 1971) in 4-byte reals; only the order in which
// independent elements are visited differs, so that the loops run down contiguous columns,
// vectorise and can be shared among threads without changing a bit:
// - the reduction runs down columns (eigen_reduce.cpp);
// - the accumulation takes blocks of columns through all its steps (eigen_accumulate.cpp);
// - the plane rotations of the QL iterations are collected and applied to blocks of rows
//   (eigen_rotations.cpp).
#include "tavik/kernel/eigen.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "tavik/kernel/aligned_buffer.h"
#include "tavik/kernel/eigen_failure.h"
#include "tavik/kernel/eigen_pipeline.h"
#include "tavik/kernel/eigen_rotations.h"
#include "tavik/kernel/eigen_steps.h"
#include "tavik/kernel/kernel_threads.h"

namespace tavik {
namespace {

// Rotations applied to the eigenvectors (n^3 multiply-adds, about) at which a team of threads
// starts to pay.
constexpr double kRotationsThreadedFrom = 400.0 * 400.0 * 400.0;
// Elements from which gmas shares its columns among threads (a few milliseconds of work).
constexpr double kGmasThreadedFrom = 4.0e6;

using eigen_rotations::Panels;
using eigen_rotations::RotationBatch;
using eigen_rotations::RotationPipeline;
using eigen_steps::Square;


// Steps 3 and 4: QL iterations with implicit shifts (tql2) on d and e. The rotations, which
// only the eigenvectors need, go to the pipeline in batches. Returns false when an eigenvalue
// needs more than kHtdqlMaxIterations iterations.
bool ql_iterations(int n, float* d, float* e, RotationPipeline& pipe) {
  for (int i = 1; i < n; ++i) e[i - 1] = e[i];
  e[n - 1] = 0.0f;
  float f = 0.0f;
  float b = 0.0f;
  RotationBatch* rot = &pipe.next_batch();
  for (int l = 0; l < n; ++l) {
    int iterations = 0;
    const float h0 = kHtdqlPrecision * (std::fabs(d[l]) + std::fabs(e[l]));
    if (b < h0) b = h0;
    int m = l;
    while (m < n - 1 && !(std::fabs(e[m]) <= b)) ++m;
    if (m != l) {
      do {
        if (iterations == kHtdqlMaxIterations) return false;
        ++iterations;
        float g = d[l];
        float p = (d[l + 1] - g) / (2.0f * e[l]);
        float r = std::sqrt(p * p + 1.0f);
        d[l] = e[l] / (p < 0.0f ? p - r : p + r);
        float h = g - d[l];
        for (int i = l + 1; i < n; ++i) d[i] = d[i] - h;
        f = f + h;
        p = d[m];
        float c = 1.0f;
        float s = 0.0f;
        rot->begin_sweep(m, l);
        for (int i = m - 1; i >= l; --i) {
          g = c * e[i];
          h = c * p;
          if (std::fabs(p) >= std::fabs(e[i])) {
            c = e[i] / p;
            r = std::sqrt(c * c + 1.0f);
            e[i + 1] = s * p * r;
            s = c / r;
            c = 1.0f / r;
          } else {
            c = p / e[i];
            r = std::sqrt(c * c + 1.0f);
            e[i + 1] = s * e[i] * r;
            s = 1.0f / r;
            c = c / r;
          }
          p = c * d[i] - s * g;
          d[i + 1] = h + s * (c * g + s * d[i]);
          rot->add(c, s);
        }
        e[l] = s * p;
        d[l] = c * p;
        if (pipe.full()) {
          pipe.publish();
          rot = &pipe.next_batch();
        }
      } while (!(std::fabs(e[l]) <= b));
    }
    d[l] = d[l] + f;
  }
  pipe.publish();
  return true;
}

// Step 5: selection sort into descending order; among equal largest values the one with the
// highest index comes first. Returns the column of the eigenvectors that each position takes:
// the columns move with their eigenvalues.
std::vector<int> sort_descending(int n, float* d) {
  std::vector<int> perm(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) perm[i] = i;
  for (int l = 0; l < n - 1; ++l) {
    float p = d[l];
    int k = l;
    for (int i = l + 1; i < n; ++i)
      if (d[i] >= p) {
        p = d[i];
        k = i;
      }
    if (k != l) {
      d[k] = d[l];
      d[l] = p;
      std::swap(perm[l], perm[k]);
    }
  }
  return perm;
}

// Steps 3 to 5 on the eigenvectors z (the accumulated transformations on entry): the QL
// iterations on one thread, their rotations applied to z held in panels (shared among the
// threads when the work pays for them), and the descending sort. Returns false as
// ql_iterations does.
bool ql_and_sort(const Square& z, int n, float* d, float* e) {
  const double work = static_cast<double>(n) * n * n;
  const int threads = loop_threads(work, kRotationsThreadedFrom);
  Panels panels(z, n, threads);
  RotationPipeline pipe(panels, n, threads);
  bool converged = true;
  if (threads > 1) {
#pragma omp parallel num_threads(threads)
    {
      const int t = thread_number();
      if (t == 0) {
        converged = ql_iterations(n, d, e, pipe);
        pipe.finish();
      }
      pipe.work(t);
    }
  } else {
    converged = ql_iterations(n, d, e, pipe);
    pipe.finish();
    pipe.work(0);
  }
  if (!converged) return false;
  panels.copy_out(z, sort_descending(n, d), threads);
  return true;
}

}  // namespace

bool htdql(int& order, std::span<float> eigenvalues, std::span<float> work, MatrixView<float> a) {
  const int n = order;
  if (n < 0 || n > a.ld() || n > a.cols() || static_cast<std::size_t>(n) > eigenvalues.size() ||
      static_cast<std::size_t>(n) > work.size())
    throw std::length_error("htdql: order exceeds the arrays passed");
  if (n == 0) return true;
  float* d = eigenvalues.data();
  float* e = work.data();
  // The reduction works in a copy whose columns start on cache-line boundaries (leading
  // dimension a multiple of 16), so that its passes take every column in whole vectors of 16
  // aligned reals. The accumulation writes the caller's matrix from it.
  const Square z{a.data(), static_cast<std::size_t>(a.ld())};
  {
    const std::size_t ld = (static_cast<std::size_t>(n) + 15) / 16 * 16;
    const AlignedBuffer copy(ld * n);
    const Square s{copy.data(), ld};
    // A large copy is first touched by the threads that fill it, each with its own columns.
    const int copy_threads = loop_threads(static_cast<double>(n) * n, kSimpleLoopThreadedFrom);
#pragma omp parallel for schedule(static) num_threads(copy_threads) if (copy_threads > 1)
    for (int c = 0; c < n; ++c) {
      std::copy(z.col(c) + c, z.col(c) + n, s.col(c) + c);
      std::fill(s.col(c) + n, s.col(c) + ld, 0.0f);  // rows the passes take whole vectors of
    }
    // Every element is written by the reduction before the accumulation reads it.
    const AlignedBuffer householder(eigen_steps::packed_row(n));
    eigen_steps::householder_reduce(s, n, d, e, householder.data());
    eigen_steps::accumulate_transformations(s, householder.data(), z, n, d, e);
  }
  if (!ql_and_sort(z, n, d, e)) {
    // Nothing part-way is left behind, even if the listing line cannot be written.
    order = 0;
    std::fill(d, d + n, 0.0f);
    for (int c = 0; c < n; ++c) std::fill(z.col(c), z.col(c) + n, 0.0f);
    report_htdql_failure();
    return false;
  }
  return true;
}

void gmas(MatrixView<float> v, int n_elements, int n_columns) {
  if (n_elements < 0 || n_columns < 0 || n_elements > v.ld() || n_columns > v.cols())
    throw std::length_error("gmas: dimensions exceed the matrix passed");
  const int threads = loop_threads(static_cast<double>(n_elements) * n_columns,
                                   kGmasThreadedFrom);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
  for (int j = 0; j < n_columns; ++j) {
    float* x = v.col(j);
    float positive = 0.0f;
    float negative = 0.0f;
    for (int i = 0; i < n_elements; ++i) {
      if (x[i] >= 0.0f)
        positive = positive + x[i] * x[i];
      else
        negative = negative + x[i] * x[i];
    }
    if (negative > positive)
      for (int i = 0; i < n_elements; ++i) x[i] = -x[i];
  }
}

}  // namespace tavik
