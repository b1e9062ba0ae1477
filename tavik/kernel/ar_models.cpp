// armodl, memcof, albino, bckcst, adred: autoregressive models, prewhitening and reddening.
//
// Every loop runs in one thread in index order: the series are at most a few thousand values,
// and each sum must be formed in its own fixed order for reproducible 4-byte results.
#include "tavik/kernel/ar_models.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <vector>

#include "tavik/kernel/undefined_statistic.h"
#include "textio/io.h"

namespace tavik {
namespace {

void need(bool ok, const char* what) {
  if (!ok) throw std::length_error(what);
}

std::size_t size_of(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// A problem that ends the run: the message on the console (and on the listing when given),
// then a blank stop text.
template <class... A>
[[noreturn]] void end_run(int list_unit, std::string_view fmt, const A&... a) {
  textio::write(textio::kConsole, fmt, a...);
  if (list_unit != textio::kConsole && textio::is_open(list_unit))
    textio::write(list_unit, fmt, a...);
  textio::stop_failed(" ");
}

constexpr int kNoListing = textio::kConsole;

}  // namespace

// ---------------------------------------------------------------------------------------------
// memcof: Burg's method (maximum-entropy AR coefficients) with the AICc order search.

void memcof(std::span<float> x, int n, int max_order, int& order, float& rsq, float& aic,
            std::span<float> coeffs, std::span<float> f, std::span<float> b, std::span<float> g) {
  need(n >= 1, "memcof: no values");
  need(max_order >= 0, "memcof: negative maximum order");
  need(x.size() >= size_of(n) && f.size() >= size_of(n) && b.size() >= size_of(n),
       "memcof: n exceeds the arrays passed");
  need(coeffs.size() >= size_of(max_order) && g.size() >= size_of(max_order),
       "memcof: maximum order exceeds the arrays passed");
  float* d = coeffs.data();  // d[i - 1] = phi(i)
  const float rn = static_cast<float>(n);

  // Centre on the mean; white-noise variance V0 and its criterion AIC0 (no small-sample term).
  float s = 0.0f;
  for (int i = 0; i < n; ++i) s += x[i];
  const float mu = s / rn;
  for (int i = 0; i < n; ++i) x[i] -= mu;
  float ss = 0.0f;
  for (int i = 0; i < n; ++i) ss += x[i] * x[i];
  const float v0 = ss / rn;
  const float aic0 = rn * std::log(v0) + 2.0f;

  // The white-noise answer, also given when the best order found lies above AIC0.
  auto white = [&] {
    order = 0;
    rsq = 0.0f;
    aic = aic0;
  };
  // The order chosen: k_best with its criterion and prediction-error variance.
  auto choose = [&](int k_best, float a_best, float p_best) {
    if (k_best == 0 || a_best > aic0) {
      white();
      return;
    }
    order = k_best;
    aic = a_best;
    rsq = 1.0f - p_best / v0;
  };

  // Forward and backward prediction errors of order 0.
  for (int j = 0; j + 1 < n; ++j) {
    f[j] = x[j];
    b[j] = x[j + 1];
  }
  float p = v0;         // prediction-error variance of the current order
  float a_prev = aic0;  // AICc of the previous order
  for (int k = 1; k <= max_order; ++k) {
    float num = 0.0f, den = 0.0f;
    for (int j = 0; j < n - k; ++j) {
      num += f[j] * b[j];
      den += f[j] * f[j] + b[j] * b[j];
    }
    // No prediction error left (a constant series, or an exact fit): order k cannot be fitted.
    if (den == 0.0f) {
      if (k > 1)
        for (int i = 1; i < k; ++i) d[i - 1] = g[i - 1];
      choose(k - 1, a_prev, p);
      return;
    }
    d[k - 1] = 2.0f * num / den;  // reflection coefficient
    const float p_prev = p;
    p = p_prev * (1.0f - d[k - 1] * d[k - 1]);
    // Small-sample term: infinite when its denominator is 0; a negative denominator (order
    // N-2 or more) would turn it into a reward, so such orders count as infinite too.
    const int denom = n - k - 2;
    const float a_k =
        denom > 0 ? rn * std::log(p) + static_cast<float>(2 * (k + 1)) +
                        static_cast<float>(2 * (k + 1) * (k + 2)) / static_cast<float>(denom)
                  : std::numeric_limits<float>::infinity();
    // Levinson step: coefficients of order k from those of order k-1 kept in g.
    for (int i = 1; i < k; ++i) d[i - 1] = g[i - 1] - d[k - 1] * g[k - i - 1];
    // The first rise ends the search with the order before it; so does an order whose
    // criterion is infinite through its small-sample term or not a number.
    const bool unfit = denom <= 0 || std::isnan(a_k);
    if ((k > 1 && a_k > a_prev) || unfit) {
      for (int i = 1; i < k; ++i) d[i - 1] = g[i - 1];
      choose(k - 1, a_prev, p_prev);
      return;
    }
    for (int i = 0; i < k; ++i) g[i] = d[i];
    const float gk = g[k - 1];
    for (int j = 0; j < n - k - 1; ++j) {
      f[j] = f[j] - gk * b[j];
      b[j] = b[j + 1] - gk * f[j + 1];  // f[j + 1] not yet updated
    }
    a_prev = a_k;
  }
  // AICc fell at every order up to the maximum: the maximum order, fitted in full.
  choose(max_order, a_prev, p);
}

// ---------------------------------------------------------------------------------------------
// bckcst: backcasts by the AR model run backwards in time.

void bckcst(std::span<float> x, int n, int p, std::span<const float> phi, int nb, int dimension) {
  if (p <= 0) return;
  if (dimension < n + nb) {
    textio::write(textio::kConsole, "(/1x,'*** no room in array for backcasts ***')");
    textio::pause(" ");
    textio::stop_failed(" ");
  }
  need(n >= 0 && nb >= 0 && x.size() >= size_of(n + nb), "bckcst: n + nb exceeds the array passed");
  need(phi.size() >= size_of(p), "bckcst: order exceeds the coefficients passed");
  for (int i = n - 1; i >= 0; --i) x[i + nb] = x[i];
  const int end = n + nb;  // values beyond the series count as 0, the centred series' mean
  for (int k = nb - 1; k >= 0; --k) {
    float s = 0.0f;
    for (int i = 1; i <= p && k + i < end; ++i) s += phi[i - 1] * x[k + i];
    x[k] = s;
  }
}

// ---------------------------------------------------------------------------------------------
// albino: prewhitening (the residuals of the AR model, backcasts in front).

void albino(std::span<float> x, std::span<float> work, int n, int p, std::span<const float> phi,
            int dimension) {
  if (n <= 0) return;
  need(x.size() >= size_of(n) && work.size() >= size_of(n), "albino: n exceeds the arrays passed");
  need(p >= 0 && phi.size() >= size_of(p), "albino: order exceeds the coefficients passed");
  float s = 0.0f;
  for (int t = 0; t < n; ++t) s += x[t];
  const float m = s / static_cast<float>(n);
  for (int t = 0; t < n; ++t) {
    x[t] -= m;
    work[t] = x[t];
  }
  bckcst(work, n, p, phi, p, dimension);
  const float* w = work.data() + p;  // w[t] is year t; w[-p..-1] the backcasts
  for (int t = 0; t < n; ++t) {
    float fit = 0.0f;
    for (int i = 1; i <= p; ++i) fit += phi[i - 1] * w[t - i];
    x[t] = w[t] - fit;
  }
  for (int t = 0; t < n; ++t) x[t] += m;
}

// ---------------------------------------------------------------------------------------------
// adred: reddening (the inverse of the prewhitening filter).

void adred(std::span<float> x, std::span<float> work, std::span<const float> phi, int p,
           int n_years, float mean_to_add, int row_first, int row_last, int dimension) {
  if (row_first < 0 || row_last < row_first || row_last >= n_years)
    end_run(kNoListing,
            "(/1x,'*** AR rows ',i5,' - ',i5,' lie outside the series of ',i5,' years ***')",
            row_first + 1, row_last + 1, n_years);
  need(x.size() >= size_of(n_years) && work.size() >= size_of(n_years),
       "adred: n_years exceeds the arrays passed");
  need(p >= 0 && phi.size() >= size_of(p), "adred: order exceeds the coefficients passed");
  float s = 0.0f;
  for (int t = row_first; t <= row_last; ++t) s += x[t];
  const float c = s / static_cast<float>(row_last - row_first + 1);
  for (int t = 0; t < n_years; ++t) work[t] = x[t] - c;
  bckcst(work, n_years, p, phi, p, dimension);
  float* w = work.data() + p;
  for (int t = 0; t < n_years; ++t) {
    float v = w[t];
    for (int i = 1; i <= p; ++i) v += phi[i - 1] * w[t - i];
    w[t] = v;
  }
  for (int t = 0; t < n_years; ++t) x[t] = w[t] + mean_to_add;
}

// ---------------------------------------------------------------------------------------------
// armodl: the AR models of a series matrix, listed and stored; then prewhitening.

void armodl(MatrixView<float> series, MatrixView<float> ar_table, int n_years, int n_vars,
            int first_year, int ar_n_years, int ar_first_year, std::span<float> work1,
            std::span<float> work2, std::span<float> work3, int list_unit, int max_years,
            int max_order) {
  need(n_vars >= 0 && series.cols() >= n_vars && series.ld() >= n_years,
       "armodl: matrix dimensions exceed the series matrix passed");
  need(max_order >= 0 && ar_table.ld() >= max_order + 2 && ar_table.cols() >= n_vars,
       "armodl: the AR table is smaller than the variables and orders");
  const int r0 = ar_first_year - first_year;  // row of the AR period's first year
  if (ar_n_years < 1 || r0 < 0 || r0 + ar_n_years > n_years)
    end_run(list_unit,
            "(/1x,'*** AR period ',i4,' - ',i4,' lies outside the series ',i4,' - ',i4,"
            "' ***')",
            ar_first_year, ar_first_year + ar_n_years - 1, first_year, first_year + n_years - 1);
  need(work1.size() >= size_of(ar_n_years) && work2.size() >= size_of(ar_n_years) &&
           work3.size() >= size_of(max_order),
       "armodl: work columns smaller than the AR period");

  textio::write(list_unit,
                "(t10,'Series   Order   RSQ     AIC    ',"
                "'Autoregressive Coeffs: Order AR(1)-AR(ip)')");
  const int order_row = ar_order_row(max_order);
  const int mean_row = ar_mean_row(max_order);
  const float rn = static_cast<float>(ar_n_years);
  for (int j = 0; j < n_vars; ++j) {
    float* col = series.col(j);
    float s = 0.0f;
    for (int i = r0; i < r0 + ar_n_years; ++i) s += col[i];
    const float mean = s / rn;
    ar_table(mean_row, j) = mean;
    for (int i = 0; i < n_years; ++i) col[i] -= mean;
    int order = 0;
    float rsq = 0.0f, aic = 0.0f;
    std::span<float> coeffs(ar_table.col(j), size_of(max_order));
    memcof(std::span<float>(col + r0, size_of(ar_n_years)), ar_n_years, max_order, order, rsq, aic,
           coeffs, work1, work2, work3);
    // A column without variance (constant, or so small that its squares underflow) or with
    // an exact AR fit has no prediction error left: its AIC, the log of that error, is listed
    // blank.
    textio::write(list_unit, "(t10,i4,i8,f8.3,f9.2,1x,6f7.3/(44x,6f7.3))", j + 1, order, rsq,
                  listed_statistic(aic), std::span<const float>(coeffs.data(), size_of(order)));
    ar_table(order_row, j) = static_cast<float>(order);
  }

  std::vector<float> phi(size_of(max_order));
  for (int j = 0; j < n_vars; ++j) {
    const int order = static_cast<int>(ar_table(order_row, j));
    for (int i = 0; i < order; ++i) phi[i] = ar_table(i, j);
    albino(std::span<float>(series.col(j), size_of(n_years)), work1, n_years, order, phi,
           max_years);
  }
}

}  // namespace tavik
