// htdql and gmas: Householder tridiagonalisation, QL iterations, descending sort, signs.
//
// The arithmetic of every element is that of tred2 and tql2 (Wilkinson and Reinsch,
// Handbook for Automatic Computation II, 1971) in 4-byte reals; only the order in which
// independent elements are visited differs, so that the loops run down contiguous columns,
// vectorise and can be shared among threads without changing a bit:
// - the reduction keeps both triangles of the active block, so each row is also a column;
// - the accumulation of the transformations works on the transposed matrix;
// - the plane rotations of the QL iterations are collected and applied to blocks of rows.
#include "tavik/kernel/eigen.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "tavik/kernel/eigen_rotations.h"
#include "tavik/kernel/eigen_failure.h"

namespace tavik {
namespace {

// Steps on an active block of fewer columns than this run on one thread: below it the cost
// of waking the workers outweighs the work.
constexpr int kThreadedFrom = 128;

// Relative precision of 4-byte reals and the smallest sum of squares worth a Householder
// step, as tred2 and tql2 take them.
constexpr float kEps = 5.9604645e-8f;  // 2^-24
constexpr float kTol = 7.888609e-31f;  // 2^-100

struct Sym {
  float* a;
  std::size_t ld;
  float& operator()(int r, int c) const { return a[static_cast<std::size_t>(c) * ld + r]; }
  float* col(int c) const { return a + static_cast<std::size_t>(c) * ld; }
};

// g[j] = sum over k = 0..l-1 of A(j,k) * u[k], each sum in k order, for j = 0..l-1: the
// running sums of tred2 (row j of the lower triangle, then column j) read down the columns
// of the full symmetric block.
__attribute__((target_clones("avx2", "default"))) void sym_matvec(const Sym& s, int l,
                                                                   const float* u, float* g,
                                                                   int j0, int j1) {
  for (int j = j0; j < j1; ++j) g[j] = 0.0f;
  for (int k = 0; k < l; ++k) {
    const float uk = u[k];
    const float* ak = s.col(k);
#pragma omp simd
    for (int j = j0; j < j1; ++j) g[j] = g[j] + ak[j] * uk;
  }
}

// Rank-two update of column k of the active block (both triangles):
// A(j,k) = A(j,k) - u_j e_k - e_j u_k for j >= k, and the mirror image of the element
// A(k,j) = A(k,j) - u_k e_j - e_k u_j for j < k, as tred2 forms the lower triangle.
__attribute__((target_clones("avx2", "default"))) void rank2_column(const Sym& s, int l, int k,
                                                                     const float* u,
                                                                     const float* e) {
  float* ak = s.col(k);
  const float uk = u[k];
  const float ek = e[k];
#pragma omp simd
  for (int j = 0; j < k; ++j) ak[j] = ak[j] - uk * e[j] - ek * u[j];
#pragma omp simd
  for (int j = k; j < l; ++j) ak[j] = ak[j] - u[j] * ek - e[j] * uk;
}

// Step 1: Householder reduction to tridiagonal form (tred2). On return d[i] holds h of
// step i, e[i] the off-diagonal element, row i of the lower triangle the Householder vector
// and column i above the diagonal that vector divided by h.
void householder_reduce(const Sym& s, int n, float* d, float* e) {
  // Both triangles of the active block: the upper one mirrors the lower one on entry.
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < c; ++r) s(r, c) = s(c, r);
  std::vector<float> u(static_cast<std::size_t>(n));
  std::vector<float> g(static_cast<std::size_t>(n));
  for (int i = n - 1; i >= 1; --i) {
    const int l = i;  // active block 0..l-1
    // Row i of the lower triangle is read as column i, which mirrors it.
    float* ai = s.col(i);
    float f = ai[l - 1];
    float gsum = 0.0f;
    for (int k = 0; k < l - 1; ++k) gsum = gsum + ai[k] * ai[k];
    float h;
    if (!(gsum > kTol)) {
      e[i] = f;
      h = 0.0f;
    } else {
      h = gsum + f * f;
      float gg = f >= 0.0f ? -std::sqrt(h) : std::sqrt(h);
      e[i] = gg;
      h = h - f * gg;
      s(i, l - 1) = f - gg;  // row i keeps the Householder vector
      for (int k = 0; k < l - 1; ++k) u[k] = ai[k];
      u[l - 1] = f - gg;
      for (int j = 0; j < l; ++j) ai[j] = u[j] / h;  // a(j,i) = a(i,j)/h

#pragma omp parallel if (l >= kThreadedFrom)
      {
#ifdef _OPENMP
        const int nt = omp_get_num_threads();
        const int t = omp_get_thread_num();
#else
        const int nt = 1;
        const int t = 0;
#endif
        const int chunk = ((l + nt - 1) / nt + 15) / 16 * 16;
        const int j0 = std::min(l, t * chunk);
        const int j1 = std::min(l, j0 + chunk);
        if (j0 < j1) sym_matvec(s, l, u.data(), g.data(), j0, j1);
      }
      f = 0.0f;
      for (int j = 0; j < l; ++j) {
        e[j] = g[j] / h;
        f = f + g[j] * ai[j];
      }
      const float hh = f / (h + h);
      for (int j = 0; j < l; ++j) e[j] = e[j] - hh * u[j];
#pragma omp parallel for schedule(dynamic, 8) if (l >= kThreadedFrom)
      for (int k = 0; k < l; ++k) rank2_column(s, l, k, u.data(), e);
    }
    d[i] = h;
  }
}

void transpose_square(const Sym& s, int n) {
  constexpr int kB = 32;
#pragma omp parallel for schedule(dynamic) if (n >= kThreadedFrom)
  for (int cb = 0; cb < n; cb += kB)
    for (int rb = 0; rb <= cb; rb += kB)
      for (int c = cb; c < std::min(cb + kB, n); ++c)
        for (int r = rb; r < std::min(rb + kB, c); ++r) std::swap(s(r, c), s(c, r));
}

// Step 2 (tred2's accumulation of the transformations) on the transposed matrix t = a^T:
// g_j = sum_k a(i,k) a(k,j) and a(k,j) -= g_j a(k,i) become column sweeps of t.
__attribute__((target_clones("avx2", "default"))) void accumulate_columns(
    const Sym& t, int l, int i, const float* v, float* g, int j0, int j1) {
  const float* ui = t.col(i);  // a(i,k) = t(k,i)
  for (int j = j0; j < j1; ++j) g[j] = 0.0f;
  for (int k = 0; k < l; ++k) {
    const float uk = ui[k];
    const float* tk = t.col(k);
#pragma omp simd
    for (int j = j0; j < j1; ++j) g[j] = g[j] + uk * tk[j];
  }
  for (int k = 0; k < l; ++k) {
    const float vk = v[k];
    float* tk = t.col(k);
#pragma omp simd
    for (int j = j0; j < j1; ++j) tk[j] = tk[j] - g[j] * vk;
  }
}

void accumulate_transformations(const Sym& t, int n, float* d, float* e) {
  d[0] = 0.0f;
  e[0] = 0.0f;
  std::vector<float> v(static_cast<std::size_t>(n));
  std::vector<float> g(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int l = i;
    if (d[i] != 0.0f) {
      for (int k = 0; k < l; ++k) v[k] = t(i, k);  // a(k,i)
#pragma omp parallel if (l >= kThreadedFrom)
      {
#ifdef _OPENMP
        const int nt = omp_get_num_threads();
        const int th = omp_get_thread_num();
#else
        const int nt = 1;
        const int th = 0;
#endif
        const int chunk = ((l + nt - 1) / nt + 15) / 16 * 16;
        const int j0 = std::min(l, th * chunk);
        const int j1 = std::min(l, j0 + chunk);
        if (j0 < j1) accumulate_columns(t, l, i, v.data(), g.data(), j0, j1);
      }
    }
    d[i] = t(i, i);
    t(i, i) = 1.0f;
    for (int j = 0; j < l; ++j) {
      t(i, j) = 0.0f;
      t(j, i) = 0.0f;
    }
  }
}

// Steps 3 and 4: QL iterations with implicit shifts (tql2). The rotations go to `rot` and
// reach the eigenvectors in batches. Returns false when an eigenvalue needs more than
// kHtdqlMaxIterations iterations.
bool ql_iterations(const Sym& z, int n, float* d, float* e) {
  for (int i = 1; i < n; ++i) e[i - 1] = e[i];
  e[n - 1] = 0.0f;
  float f = 0.0f;
  float b = 0.0f;
  RotationBatch rot(n);
  for (int l = 0; l < n; ++l) {
    int iterations = 0;
    const float h0 = kEps * (std::fabs(d[l]) + std::fabs(e[l]));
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
        rot.begin_sweep(m, l);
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
          rot.add(c, s);
        }
        e[l] = s * p;
        d[l] = c * p;
        if (rot.full()) rot.apply(z.a, z.ld);
      } while (!(std::fabs(e[l]) <= b));
    }
    d[l] = d[l] + f;
  }
  rot.apply(z.a, z.ld);
  return true;
}

// Step 5: selection sort into descending order; among equal largest values the one with the
// highest index comes first. Eigenvector columns move with their eigenvalues.
void sort_descending(const Sym& z, int n, float* d) {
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
      std::swap_ranges(z.col(l), z.col(l) + n, z.col(k));
    }
  }
}

}  // namespace

bool htdql(int& order, std::span<float> eigenvalues, std::span<float> work, MatrixView<float> a) {
  const int n = order;
  if (n < 0 || n > a.ld() || n > a.cols() || static_cast<std::size_t>(n) > eigenvalues.size() ||
      static_cast<std::size_t>(n) > work.size())
    throw std::length_error("htdql: order exceeds the arrays passed");
  if (n == 0) return true;
  const Sym s{a.data(), static_cast<std::size_t>(a.ld())};
  float* d = eigenvalues.data();
  float* e = work.data();
  householder_reduce(s, n, d, e);
  transpose_square(s, n);
  accumulate_transformations(s, n, d, e);
  transpose_square(s, n);
  if (!ql_iterations(s, n, d, e)) {
    report_htdql_failure();
    order = 0;
    std::fill(d, d + n, 0.0f);
    for (int c = 0; c < n; ++c) std::fill(s.col(c), s.col(c) + n, 0.0f);
    return false;
  }
  sort_descending(s, n, d);
  return true;
}

void gmas(MatrixView<float> v, int n_elements, int n_columns) {
  if (n_elements < 0 || n_columns < 0 || n_elements > v.ld() || n_columns > v.cols())
    throw std::length_error("gmas: dimensions exceed the matrix passed");
#pragma omp parallel for schedule(static) if (n_columns > 64)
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
