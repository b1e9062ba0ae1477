// `spline`: cubic smoothing spline by a banded Cholesky solution of (Q'Q + pR) u = Q'y.
//
// Q is the n x (n-2) second-difference matrix and R the tridiagonal (1/3, 4/3, 1/3) matrix of
// the cubic spline's integrated curvature; the removed part is Q u and the smooth y - Q u.
// The parameter p is chosen so that the smoother's frequency response
//   p (2 + cos w) / (6 (1 - cos w)^2 + p (2 + cos w))
// is exactly one half at w = 2 pi / period.
#include "smoothing/spline.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "textio/io.h"

namespace smoothing {

namespace {

// One unit in the last place above the 8-byte value nearest to pi, as the routine has always
// used it.
constexpr double PI = 3.1415926535897936;
// Bands of the squared second-difference operator (C1(4) is the middle weight of Q'y).
constexpr double C1[4] = {1.0, -4.0, 6.0, -2.0};
// Bands of R as 14-digit decimal literals (deliberately not exact thirds).
constexpr double C2[3] = {0.0, 0.33333333333333, 1.33333333333333};

// The m x 3 band of a symmetric pentadiagonal matrix: column 0 couples row i with i-2,
// column 1 with i-1, column 2 is the diagonal.
struct Band {
  explicit Band(std::size_t m) : v(3 * m, 0.0) {}
  double& operator()(std::size_t i, int k) { return v[3 * i + static_cast<std::size_t>(k)]; }
  std::vector<double> v;
};

// Banded Cholesky A = L L' (half-width 2), row by row. L keeps the reciprocal of each
// diagonal element. A row passes when its reduced diagonal d still counts against the
// original d0 at the relative tolerance tol: d0 + tol d > d0. Returns false at the first
// row that does not pass.
bool band_cholesky(std::size_t m, Band& a, Band& l, double tol) {
  for (std::size_t i = 0; i < m; ++i) {
    if (i >= 2) l(i, 0) = a(i, 0) * l(i - 2, 2);
    if (i >= 1) {
      double s = a(i, 1);
      if (i >= 2) s = s - l(i, 0) * l(i - 1, 1);
      l(i, 1) = s * l(i - 1, 2);
    }
    const double d0 = a(i, 2);
    double d = d0;
    if (i >= 2) d = d - l(i, 0) * l(i, 0);
    if (i >= 1) d = d - l(i, 1) * l(i, 1);
    if (!(d0 + tol * d > d0)) return false;
    l(i, 2) = 1.0 / std::sqrt(d);
  }
  return true;
}

// Forward substitution L v = b, then back substitution L' u = v, in place in b.
void band_solve(std::size_t m, Band& l, std::vector<double>& b) {
  for (std::size_t i = 0; i < m; ++i) {
    double s = b[i];
    if (i >= 2) s = s - l(i, 0) * b[i - 2];
    if (i >= 1) s = s - l(i, 1) * b[i - 1];
    b[i] = s * l(i, 2);
  }
  for (std::size_t i = m; i-- > 0;) {
    double s = b[i];
    if (i + 1 < m) s = s - l(i + 1, 1) * b[i + 1];
    if (i + 2 < m) s = s - l(i + 2, 0) * b[i + 2];
    b[i] = s * l(i, 2);
  }
}

}  // namespace

void spline(std::int32_t n, std::span<const float> y, std::span<float> ys, float& p,
            std::int32_t period, std::int32_t mxy) {
  if (n < kSplineMinimumLength) {
    if (!ys.empty()) ys[0] = kSplineTooShort;
    return;
  }
  if (n > mxy) {
    textio::write(textio::kConsole,
                  "(/t2,'*** series too long for spline subroutine ***'/"
                  "t2,' *** enlarge mxy parameter in subroutine ***'/)");
    textio::stop_failed(" ");
  }
  const auto un = static_cast<std::size_t>(n);
  if (y.size() < un || ys.size() < un) throw std::out_of_range("spline: series beyond its vector");

  const std::size_t m = un - 2;
  const double c = std::cos(PI * 2.0 / static_cast<double>(period));
  const double p8 = 6.0 * std::pow(c - 1.0, 2.0) / (c + 2.0);
  p = static_cast<float>(p8);

  // Right-hand sides b = Q'y and the rows of A = Q'Q + pR, all alike.
  std::vector<double> b(m);
  Band a(m);
  for (std::size_t i = 0; i < m; ++i) {
    b[i] = static_cast<double>(y[i]) + C1[3] * static_cast<double>(y[i + 1]) +
           static_cast<double>(y[i + 2]);
    a(i, 0) = C1[0] + p8 * C2[0];
    a(i, 1) = C1[1] + p8 * C2[1];
    a(i, 2) = C1[2] + p8 * C2[2];
  }

  const double tol = 1.0 / static_cast<double>(16 * static_cast<std::int64_t>(m));
  Band l(m);
  if (!band_cholesky(m, a, l, tol)) {
    textio::write(textio::kConsole, "('>> sbr spline: matrix not positive definite')");
    ys[0] = kSplineNotPositive;
    return;
  }
  band_solve(m, l, b);
  const std::vector<double>& u = b;

  // The removed part r = Q u, rounded to 4 bytes, then the smooth y - r in 4-byte arithmetic.
  std::vector<float> r(un);
  r[0] = static_cast<float>(u[0]);
  r[1] = static_cast<float>(u[1] - 2.0 * u[0]);
  for (std::size_t i = 2; i < m; ++i) r[i] = static_cast<float>(u[i - 2] - 2.0 * u[i - 1] + u[i]);
  r[un - 2] = static_cast<float>(u[m - 2] - 2.0 * u[m - 1]);
  r[un - 1] = static_cast<float>(u[m - 1]);
  for (std::size_t i = 0; i < un; ++i) ys[i] = y[i] - r[i];
}

}  // namespace smoothing
