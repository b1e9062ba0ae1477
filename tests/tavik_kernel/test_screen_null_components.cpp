// Sweep of screen's principal components over networks with and without collinear series:
// with every eigenvector kept, no component without variance is retained and none whose
// eigenvalue htdql resolves is left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "screen_fixture.h"
#include "tavik/kernel/eigen.h"

namespace {

using namespace screen_test;
using tavik::Matrix;

// Eigenvalues of the symmetric matrix a (n x n, 8 bytes), descending: cyclic Jacobi rotations
// until the off-diagonal vanishes.
std::vector<double> jacobi_eigenvalues(std::vector<double> a, int n) {
  auto at = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(j) * n + i]; };
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0, diag = 0.0;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) (i == j ? diag : off) += at(i, j) * at(i, j);
    if (off <= 1e-32 * diag) break;
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) {
        if (at(p, q) == 0.0) continue;
        const double theta = (at(q, q) - at(p, p)) / (2.0 * at(p, q));
        const double t = std::copysign(1.0, theta) / (std::fabs(theta) + std::hypot(theta, 1.0));
        const double c = 1.0 / std::hypot(t, 1.0), s = t * c;
        for (int k = 0; k < n; ++k) {
          const double kp = at(k, p), kq = at(k, q);
          at(k, p) = c * kp - s * kq;
          at(k, q) = s * kp + c * kq;
        }
        for (int k = 0; k < n; ++k) {
          const double pk = at(p, k), qk = at(q, k);
          at(p, k) = c * pk - s * qk;
          at(q, k) = s * pk + c * qk;
        }
      }
  }
  std::vector<double> d(n);
  for (int i = 0; i < n; ++i) d[i] = at(i, i);
  std::sort(d.begin(), d.end(), std::greater<>());
  return d;
}

// The correlation matrix of columns 0..n-1 of x over its rows, in 8 bytes.
std::vector<double> exact_correlations(const Matrix<float>& x, int rows, int n) {
  std::vector<double> z(static_cast<std::size_t>(rows) * n), r(static_cast<std::size_t>(n) * n);
  for (int j = 0; j < n; ++j) {
    double mean = 0.0, ss = 0.0;
    for (int t = 0; t < rows; ++t) mean += x(t, j);
    mean /= rows;
    for (int t = 0; t < rows; ++t) ss += (x(t, j) - mean) * (x(t, j) - mean);
    for (int t = 0; t < rows; ++t) z[j * rows + t] = (x(t, j) - mean) / std::sqrt(ss);
  }
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k) {
      double s = 0.0;
      for (int t = 0; t < rows; ++t) s += z[j * rows + t] * z[k * rows + t];
      r[k * n + j] = s;
    }
  return r;
}

// One network: `sites` distinct series over `years` years (tree-ring indices with three
// decimals: nearly independent, or sharing one strong signal), then the series of site
// `copied` entered again at column `at`.
struct Network {
  int sites, years;
  bool shared_signal;
  int copied = -1, at = -1;  // no copy when copied < 0
  unsigned seed;
};

ScreenCase network_case(const Network& w) {
  const int n = w.sites + (w.copied >= 0 ? 1 : 0);
  ScreenCase c(n, 1, w.years, 1001, w.years, 1001, w.years, 1001);
  NormalStream normal(w.seed);
  std::vector<float> signal(w.years);
  for (float& s : signal) s = normal();
  Matrix<float> sites(w.years, w.sites);
  for (int j = 0; j < w.sites; ++j)
    for (int t = 0; t < w.years; ++t) {
      const float v =
          w.shared_signal ? 1.0f + 0.3f * signal[t] + 0.06f * normal() : 1.0f + 0.2f * normal();
      sites(t, j) = std::round(1000.0f * v) / 1000.0f;
    }
  for (int j = 0, s = 0; j < n; ++j) {
    const int from = w.copied >= 0 && j == w.at ? w.copied : s++;
    for (int t = 0; t < w.years; ++t) c.predictors(t, j) = sites(t, from);
  }
  for (int t = 0; t < w.years; ++t)
    c.predictands(t, 0) = sites(t, 0) - sites(t, w.sites - 1) + 0.2f * normal();
  c.prepare();
  return c;
}

// The retained count that the console reports.
int retained(const std::string& console) {
  const std::size_t p = console.find(" Predictor eigenvectors have been retained");
  return p == std::string::npos ? -1 : std::atoi(console.substr(p - 3, 3).c_str());
}

// Fault: the bound order x 2^-24 x the largest eigenvalue kept the null component of a site
// entered twice in some networks (betas of 28.5 and -28.5 for the copies), and in wide
// networks left out components that htdql resolves (120 sites sharing a signal over 125 years:
// four listed as collinear). Every network is screened with all predictors passing, every
// eigenvector kept and every step taken (t cutoff 0). The retained count must lie between
// the number of components whose eigenvalue htdql gives within 10 % of the exact one (not
// zero) and the rank of the data (the distinct sites, at most years - 1).
TEST_F(ScreenTest, NullComponentsSweep) {
  std::vector<Network> nets;
  unsigned seed = 1;
  // 3 to 8 sites, one entered twice next to its original or anywhere.
  for (int sites = 3; sites <= 8; ++sites)
    for (int r = 0; r < 40; ++r, ++seed) {
      const bool next = r % 2 == 0;
      const int copied = static_cast<int>(seed * 7u % static_cast<unsigned>(sites));
      const int at = next ? copied + 1 : static_cast<int>(seed * 13u % (sites + 1u));
      nets.push_back({sites, 20 + static_cast<int>(seed % 5) * 20, r % 4 >= 2, copied, at, seed});
    }
  // n from 2 up to the calibration years, with and without a copy.
  for (int years : {5, 12, 40})
    for (int n = 2; n <= years; ++n, ++seed) {
      const bool copy = n % 2 == 0;
      nets.push_back({copy ? n - 1 : n, years, n % 3 == 0, copy ? 0 : -1, n - 1, seed});
    }
  // Wide networks sharing a signal, with and without a site entered twice.
  nets.push_back({120, 125, true, -1, -1, 4242u});
  nets.push_back({120, 125, true, 17, 60, 4243u});

  int kept_null = 0, dropped = 0;
  std::ostringstream faults;
  for (const Network& w : nets) {
    ScreenCase c = network_case(w);
    const int n = c.nx;
    // htdql as screen runs it, on the predictors' correlations.
    Matrix<float> v(n, n);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) v(i, j) = c.combined(i, j);
    std::vector<float> lambda(n), work(n);
    int order = n;
    ASSERT_TRUE(tavik::htdql(order, lambda, work, v.view()));
    const std::vector<double> exact =
        jacobi_eigenvalues(exact_correlations(c.predictors, w.years, n), n);
    const int u = std::min(n, w.years);
    int resolved = 0;
    for (int l = 0; l < u; ++l)
      if (exact[l] > 1e-12 * exact[0] && std::fabs(lambda[l] - exact[l]) <= 0.1 * exact[l])
        resolved = l + 1;
    const int rank = std::min(w.sites, w.years - 1);

    const Outcome o = run(c, "1.0\n2\n4\n1\n0\nS\n\n");
    ASSERT_FALSE(o.fatal);
    const int k = retained(o.console);
    if (k > rank) ++kept_null;
    if (k < resolved) ++dropped;
    if (k > rank || k < resolved)
      faults << w.sites << " sites, " << w.years << " years, copy " << w.copied << " at "
             << w.at << ", seed " << w.seed << ": retained " << k << ", rank " << rank
             << ", resolved " << resolved << "\n";
  }
  EXPECT_EQ(kept_null, 0) << faults.str();
  EXPECT_EQ(dropped, 0) << faults.str();
}

// Fault: a component of tiny but real variance (a site entered again with one value changed by
// about 0.001) lay within the rounding of htdql's 4-byte eigenvectors of a component without
// variance (a site entered twice, or negated): the component kept took a share of the null one,
// and the copies got betas such as -114.9 and 115.0; alone, its 4-byte eigenvalue could come out
// negative, and every beta was NaN. Each network is screened with every eigenvector kept and
// every step taken: every beta is finite, and a site entered twice has its original's beta
// (negated for a negated copy).
TEST_F(ScreenTest, ComponentsNearTheNullSpace) {
  int leaks = 0, non_finite = 0, networks = 0;
  std::ostringstream faults;
  for (unsigned seed = 1; seed <= 96; ++seed) {
    NormalStream normal(seed * 7919u);
    const int sites = 3 + static_cast<int>(seed % 8), years = seed % 3 == 0 ? 15 : 40;
    const int original = static_cast<int>(seed % static_cast<unsigned>(sites));
    const int near = (original + 1) % sites;
    const bool copy = seed % 4 != 0, negated = seed % 4 == 1;
    const int n = sites + 1 + (copy ? 1 : 0);
    ScreenCase c(n, 1, years, 1001, years, 1001, years, 1001);
    Matrix<float> x(years, sites);
    for (int j = 0; j < sites; ++j)
      for (int t = 0; t < years; ++t) x(t, j) = std::round(1000.0f * (1.0f + 0.2f * normal())) / 1000.0f;
    // The near copy differs in one year by 0.0006 to 0.0016; the copy comes next to its
    // original, the near copy last.
    const float delta = 0.0006f + 0.0001f * static_cast<float>(seed % 11);
    const int year = static_cast<int>(seed * 13u % static_cast<unsigned>(years));
    int column = 0, copy_column = -1;
    for (int j = 0; j < sites; ++j) {
      for (int t = 0; t < years; ++t) c.predictors(t, column) = x(t, j);
      ++column;
      if (copy && j == original) {
        copy_column = column;
        for (int t = 0; t < years; ++t) c.predictors(t, column) = negated ? -x(t, j) : x(t, j);
        ++column;
      }
    }
    for (int t = 0; t < years; ++t)
      c.predictors(t, column) = x(t, near) + (t == year ? delta : 0.0f);
    for (int t = 0; t < years; ++t)
      c.predictands(t, 0) = x(t, near) - 0.5f * x(t, original) + 0.2f * normal();
    c.prepare();
    const Outcome o = run(c, "1.0\n2\n4\n1\n0\nS\n\n");
    ASSERT_FALSE(o.fatal);
    ++networks;
    float largest = 1.0f;
    bool finite = true;
    for (int q = 0; q < n; ++q) {
      finite = finite && std::isfinite(c.corr_beta(q, 1));
      largest = std::max(largest, std::fabs(c.corr_beta(q, 1)));
    }
    if (!finite) {
      ++non_finite;
      faults << "seed " << seed << ": betas not finite\n";
      continue;
    }
    if (!copy) continue;
    const float a = c.corr_beta(copy_column - 1, 1), b = c.corr_beta(copy_column, 1);
    if (std::fabs(a - (negated ? -b : b)) > 1e-3f * largest) {
      ++leaks;
      faults << "seed " << seed << ": " << sites << " sites, " << years << " years, betas " << a
             << " and " << b << " of a site entered twice\n";
    }
  }
  EXPECT_EQ(networks, 96);
  EXPECT_EQ(non_finite, 0) << faults.str();
  EXPECT_EQ(leaks, 0) << faults.str();
}

}  // namespace
