// Components without variance: the rank of a correlation matrix, decided in 8 bytes, and the
// components near the null space refined in 8 bytes where htdql cannot tell them from it.
#include "tavik/kernel/eigen_rank.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

#include "textio/io.h"

namespace tavik {

namespace {

// The mean of x[0..n-1] and the sum of the squares of the deviations from it, in 8 bytes.
struct Centred {
  double mean;
  double squares;
};
template <class T>
Centred centred(const T* x, std::size_t n) {
  double sum = 0.0;
  for (std::size_t t = 0; t < n; ++t) sum += x[t];
  const double mean = sum / static_cast<double>(n);
  double squares = 0.0;
  for (std::size_t t = 0; t < n; ++t) squares += (x[t] - mean) * (x[t] - mean);
  return {mean, squares};
}

// The eigenvalues (descending, into `values`) and eigenvectors (the columns of `q`, b x b
// column-major) of the symmetric matrix `g` (b x b, column-major; destroyed), by cyclic Jacobi
// rotations (Rutishauser's jacobi, Handbook for Automatic Computation II/1), in 8 bytes. Sweeps
// go on until no off-diagonal element is above the rounding of its diagonal elements.
void jacobi(int b, std::vector<double>& g, std::vector<double>& values, std::vector<double>& q) {
  const std::size_t n = static_cast<std::size_t>(b);
  auto at = [n](std::vector<double>& m, int i, int j) -> double& {
    return m[static_cast<std::size_t>(j) * n + static_cast<std::size_t>(i)];
  };
  q.assign(n * n, 0.0);
  for (int i = 0; i < b; ++i) at(q, i, i) = 1.0;
  constexpr int kSweeps = 100;  // cyclic Jacobi converges quadratically: a few sweeps suffice
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    bool rotated = false;
    for (int p = 0; p < b - 1; ++p)
      for (int r = p + 1; r < b; ++r) {
        const double apr = at(g, p, r);
        const double app = at(g, p, p), arr = at(g, r, r);
        if (apr == 0.0 || std::fabs(apr) <= 0x1p-53 * std::sqrt(std::fabs(app * arr)) ||
            (std::fabs(app) + std::fabs(apr) == std::fabs(app) &&
             std::fabs(arr) + std::fabs(apr) == std::fabs(arr))) {
          at(g, p, r) = at(g, r, p) = 0.0;
          continue;
        }
        rotated = true;
        const double theta = (arr - app) / (2.0 * apr);
        const double t = std::copysign(1.0, theta) / (std::fabs(theta) + std::hypot(theta, 1.0));
        const double c = 1.0 / std::hypot(t, 1.0), s = t * c;
        for (int k = 0; k < b; ++k) {  // columns p and r
          const double kp = at(g, k, p), kr = at(g, k, r);
          at(g, k, p) = c * kp - s * kr;
          at(g, k, r) = s * kp + c * kr;
        }
        for (int k = 0; k < b; ++k) {  // rows p and r
          const double pk = at(g, p, k), rk = at(g, r, k);
          at(g, p, k) = c * pk - s * rk;
          at(g, r, k) = s * pk + c * rk;
        }
        at(g, p, r) = at(g, r, p) = 0.0;
        for (int k = 0; k < b; ++k) {
          const double kp = at(q, k, p), kr = at(q, k, r);
          at(q, k, p) = c * kp - s * kr;
          at(q, k, r) = s * kp + c * kr;
        }
      }
    if (!rotated) break;
  }
  // Descending order, ties in column order.
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int x, int y) { return at(g, x, x) > at(g, y, y); });
  std::vector<double> sorted(n * n);
  values.resize(n);
  for (int j = 0; j < b; ++j) {
    values[static_cast<std::size_t>(j)] = at(g, order[static_cast<std::size_t>(j)],
                                             order[static_cast<std::size_t>(j)]);
    std::copy_n(q.begin() + static_cast<std::ptrdiff_t>(order[static_cast<std::size_t>(j)] * n), n,
                sorted.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(j) * n));
  }
  q.swap(sorted);
}

}  // namespace

int resolved_components(MatrixView<const float> data, int first_row, int n_rows,
                        std::span<const std::int32_t> columns, MatrixView<float> vectors,
                        std::span<float> eigenvalues, int count) {
  if (count <= 0 || n_rows <= 0) return 0;
  const std::size_t rows = static_cast<std::size_t>(n_rows);
  // Scores of the components on the standardised variables (rows x count), and the variables
  // without variance (their loadings add to the variance of each component).
  std::vector<double> scores(rows * static_cast<std::size_t>(count), 0.0);
  std::vector<int> constant;
  std::vector<double> z(rows);
  for (std::size_t q = 0; q < columns.size(); ++q) {
    const float* x = data.col(columns[q] - 1) + first_row;
    const auto [mean, squares] = centred(x, rows);
    const int row = static_cast<int>(q);
    if (squares == 0.0) {  // all values equal: the mean is exact
      constant.push_back(row);
      continue;
    }
    const double sd = std::sqrt(squares / static_cast<double>(rows));
    for (std::size_t t = 0; t < rows; ++t) z[t] = (x[t] - mean) / sd;
    for (int l = 0; l < count; ++l) {
      const double w = vectors(row, l);
      double* s = scores.data() + static_cast<std::size_t>(l) * rows;
      for (std::size_t t = 0; t < rows; ++t) s[t] += w * z[t];
    }
  }
  // Centred scores; the covariance of components l and m is their mean cross-product plus the
  // cross-product of their loadings on the variables without variance.
  for (int l = 0; l < count; ++l) {
    double* s = scores.data() + static_cast<std::size_t>(l) * rows;
    const double mean = centred(s, rows).mean;
    for (std::size_t t = 0; t < rows; ++t) s[t] -= mean;
  }
  const auto covariance = [&](int l, int m) {
    const double* a = scores.data() + static_cast<std::size_t>(l) * rows;
    const double* b = scores.data() + static_cast<std::size_t>(m) * rows;
    double products = 0.0;
    for (std::size_t t = 0; t < rows; ++t) products += a[t] * b[t];
    double fixed = 0.0;
    for (int q : constant) fixed += static_cast<double>(vectors(q, l)) * vectors(q, m);
    return products / static_cast<double>(rows) + fixed;
  };
  std::vector<double> variance(static_cast<std::size_t>(count));
  for (int l = 0; l < count; ++l) variance[static_cast<std::size_t>(l)] = covariance(l, l);
  const double largest = *std::max_element(variance.begin(), variance.end());
  const double zero = kZeroComponentTolerance * largest;
  const double near = kNearNullTolerance * largest;

  // The trailing components near the null space: first..count-1.
  int first = count;
  while (first > 0 && variance[static_cast<std::size_t>(first - 1)] <= near) --first;
  bool null = false, real = false, unresolved = false;
  for (int l = first; l < count; ++l) {
    const double v = variance[static_cast<std::size_t>(l)];
    if (v <= zero) {
      null = true;
    } else {
      real = true;
      if (std::fabs(static_cast<double>(eigenvalues[static_cast<std::size_t>(l)]) - v) >
          kEigenvalueAgreement * v)
        unresolved = true;
    }
  }
  if (real && (null || unresolved)) {
    // Rayleigh-Ritz in the span of the trailing components: the eigenvectors of the covariance
    // of their scores turn them into components without variance and components whose 4-byte
    // eigenvalue is their variance.
    const int b = count - first;
    const std::size_t nb = static_cast<std::size_t>(b);
    std::vector<double> g(nb * nb), values, rotation;
    for (int j = 0; j < b; ++j)
      for (int i = 0; i <= j; ++i)
        g[static_cast<std::size_t>(j) * nb + static_cast<std::size_t>(i)] =
            g[static_cast<std::size_t>(i) * nb + static_cast<std::size_t>(j)] =
                covariance(first + i, first + j);
    jacobi(b, g, values, rotation);
    const int order = static_cast<int>(columns.size());
    std::vector<double> refined(static_cast<std::size_t>(order) * nb, 0.0);
    for (int j = 0; j < b; ++j)
      for (int l = 0; l < b; ++l) {
        const double w = rotation[static_cast<std::size_t>(j) * nb + static_cast<std::size_t>(l)];
        double* y = refined.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(order);
        for (int q = 0; q < order; ++q) y[q] += w * vectors(q, first + l);
      }
    for (int j = 0; j < b; ++j) {
      const double* y =
          refined.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(order);
      for (int q = 0; q < order; ++q) vectors(q, first + j) = static_cast<float>(y[q]);
      eigenvalues[static_cast<std::size_t>(first + j)] =
          static_cast<float>(values[static_cast<std::size_t>(j)]);
      variance[static_cast<std::size_t>(first + j)] = values[static_cast<std::size_t>(j)];
    }
  }
  int resolved = 0;
  while (resolved < count && variance[static_cast<std::size_t>(resolved)] > zero) ++resolved;
  return resolved;
}

void list_zero_components(int list_unit, int left_out, std::string_view variables) {
  if (left_out <= 0) return;
  const std::int32_t count = left_out;
  textio::write(list_unit,
                "(/t10,'Components left out as zero within the precision of the data (',a,"
                "'):',i4)",
                variables, count);
}

}  // namespace tavik
