// armodl, memcof, albino, bckcst, adred: autoregressive models of series, prewhitening with
// them and reddening with them (putting persistence back).
//
// AR model of a series with mean mu: x(t) - mu = phi(1)*(x(t-1) - mu) + ... + phi(p)*(x(t-p) - mu)
// + e(t); e(t) is the white residual. All arithmetic is in 4-byte reals, sums in index order.
// Indices below are 0-based; phi(i) of the model is phi[i - 1].
#pragma once

#include <span>

#include "tavik/kernel/matrix.h"

namespace tavik {

// The AR table: one column per variable, kArTableRows rows (the maximum order 10 plus 2):
// rows 0..9 phi(1)..phi(10) (only rows 0..order-1 are meaningful), row 10 the chosen order
// as a real, row 11 the variable's mean over the AR period, taken before prewhitening.
inline constexpr int kArMaxOrder = 10;
inline constexpr int kArTableRows = kArMaxOrder + 2;
inline constexpr int ar_order_row(int max_order) { return max_order; }
inline constexpr int ar_mean_row(int max_order) { return max_order + 1; }

// Fits an AR model to columns 0..n_vars-1 of `series` over the AR period (ar_n_years years
// from ar_first_year; row 0 is first_year), lists the models on `list_unit`, stores them in
// `ar_table` (leading dimension at least max_order + 2) and then prewhitens every column over
// rows 0..n_years-1 in place. All models are fitted and listed before any column is
// prewhitened. Each column is centred on its AR-period mean before the fit, so a prewhitened
// column holds the residuals plus (whole-series mean - AR-period mean) of the column given.
//
// Work: work1 holds n_years + order values (the backcasts in front of a series) and at least
// ar_n_years; work2 ar_n_years values; work3 max_order values. max_years is the series
// matrix's year capacity (2500 predictors and reconstructions, 200 predictands): a column of
// n_years values with order p is prewhitened only when n_years + p fits in it, otherwise
// bckcst ends the run ("no room in array for backcasts").
//
// An AR period that does not lie inside the series' rows ends the run with a message on the
// console and the listing (it would read outside the column).
void armodl(MatrixView<float> series, MatrixView<float> ar_table, int n_years, int n_vars,
            int first_year, int ar_n_years, int ar_first_year, std::span<float> work1,
            std::span<float> work2, std::span<float> work3, int list_unit, int max_years,
            int max_order);

// Burg's maximum-entropy method with the order chosen by the small-sample Akaike criterion
// AICc = N ln(P) + 2(k+1) + 2(k+1)(k+2)/(N-k-2), P the prediction-error variance of order k.
// x[0..n-1] is centred in place on its mean. The order is the first local minimum of AICc
// over orders 1, 2, ..., max_order (the order before the first rise), or 0 when that minimum
// lies above AIC0 = N ln(V0) + 2 of white noise (V0 the variance, divisor N).
// On return coeffs[0..order-1] hold phi(1..order); coeffs[order] keeps the reflection
// coefficient of the rejected order and later entries older content. rsq = 1 - P/V0 of the
// chosen order (0 for order 0), aic its AICc (AIC0 for order 0).
//
// An order that cannot be fitted ends the search as a rise does: no prediction error left
// (the error sums are 0, as for a constant series), a small-sample term whose denominator
// N-k-2 is 0 or negative (so at most order N-3 is chosen), or an AICc that is not a number.
// When AICc falls at every order up to max_order, max_order is chosen.
// Work: f and b hold n values, g max_order values.
void memcof(std::span<float> x, int n, int max_order, int& order, float& rsq, float& aic,
            std::span<float> coeffs, std::span<float> f, std::span<float> b, std::span<float> g);

// Prewhitens x[0..n-1] with the AR model phi[0..p-1]: centres the series on its mean m,
// puts p backcasts in front of a copy in `work` (n + p values), replaces every value by its
// residual e(t) = w(t) - (phi(1)*w(t-1) + ... + phi(p)*w(t-p)) and adds m back. Every year
// keeps a value; the first p residuals use the backcasts. `dimension`: see bckcst.
void albino(std::span<float> x, std::span<float> work, int n, int p, std::span<const float> phi,
            int dimension);

// Backcasts: moves x[0..n-1] up by nb places and fills x[0..nb-1], from the last down, with
// the AR model run backwards in time: x(k) = phi(1)*x(k+1) + ... + phi(p)*x(k+p). p = 0 does
// nothing. When n + nb exceeds `dimension` (the year capacity of the series' matrix) the run
// ends with "*** no room in array for backcasts ***", a pause and a blank stop text.
void bckcst(std::span<float> x, int n, int p, std::span<const float> phi, int nb, int dimension);

// Reddens x[0..n_years-1] with the AR model phi[0..p-1]: subtracts the series' mean over
// rows row_first..row_last (0-based, inclusive) into `work`, puts p backcasts in front, runs
// the recursive filter w(t) = w(t) + phi(1)*w(t-1) + ... + phi(p)*w(t-p) forwards (the
// inverse of the prewhitening filter) and returns w(t) + mean_to_add. `dimension`: the year
// capacity of the series' matrix (see bckcst). Rows outside the series end the run with a
// message.
void adred(std::span<float> x, std::span<float> work, std::span<const float> phi, int p,
           int n_years, float mean_to_add, int row_first, int row_last, int dimension);

}  // namespace tavik
