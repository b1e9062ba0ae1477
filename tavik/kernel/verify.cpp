// verify: correlation, sign, means, cross-products and RE/CE statistics of a reconstruction,
// with the optional long listing of the years and the tests.
#include "tavik/kernel/verify.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "tavik/kernel/biweight.h"
#include "tavik/kernel/correlation_measures.h"
#include "tavik/kernel/cross.h"
#include "tavik/kernel/prob.h"
#include "tavik/kernel/rece.h"
#include "tavik/kernel/undefined_statistic.h"
#include "textio/io.h"

namespace tavik {

namespace {

constexpr float kRobustTuning = 9.0f;  // biweight tuning constant of the robust correlation
constexpr float kInf = std::numeric_limits<float>::infinity();

// A two-tailed probability made one-tailed for agreement: halved when the statistic is
// positive, 1 when it is zero or negative.
float one_tailed(float statistic, float two_tailed) {
  return statistic > 0.0f ? two_tailed * 0.5f : 1.0f;
}

float value_or_missing(float v) { return std::isfinite(v) ? v : kStatMissing; }

// t of a correlation r on n - 2 degrees of freedom and its one-tailed probability.
struct CorrelationTest {
  float t;
  float p;
};

CorrelationTest correlation_test(float r, int n) {
  if (!std::isfinite(r)) return {std::numeric_limits<float>::quiet_NaN(), kStatMissing};
  const int df = n - 2;
  if (df <= 0) return {0.0f, 1.0f};  // no degrees of freedom: prob gives 1
  if (exact_fit(r * r, 1)) {
    // r = +-1 within rounding: t is infinite; its probability is the limit of a very large
    // statistic.
    return {std::copysign(kInf, r), r > 0.0f ? 0.0f : 1.0f};
  }
  const float t = r / std::sqrt((1.0f - r * r) / static_cast<float>(df));
  return {t, one_tailed(t, prob(kStudentT, t, df, 0))};
}

// Sums of the cross products (estimate - A)(actual - A) of one sign (8-byte); their mean is a
// 4-byte value, and the variance is formed from the 8-byte sum of squares and stored in 4.
struct ProductSums {
  int count = 0;
  double sum = 0.0;
  double sum_sq = 0.0;
  void add(float p) {
    ++count;
    sum += p;
    sum_sq += p * p;
  }
  float mean() const { return static_cast<float>(sum / count); }
  float variance() const {
    const float m = mean();
    return static_cast<float>((sum_sq - static_cast<float>(count) * (m * m)) / (count - 1));
  }
};

bool is_long(char output_length) { return output_length == 'L' || output_length == 'l'; }

// Whether all n values are equal. Such a series has no variance, but its 4-byte mean need not
// be exact (0.3 added up), and the rounding residues would pass for deviations from it.
bool is_constant(const float* x, int n) {
  return std::all_of(x, x + n, [x](float v) { return v == x[0]; });
}

}  // namespace

void verify(MatrixView<float> pair_matrix, float actual_mean, int first_count, int first_year1,
            int second_count, int first_year2, std::span<float> means, std::span<float> sds,
            MatrixView<float> corr_matrix, char output_length, int list_unit,
            std::span<float> stat_vector) {
  float* const s = stat_vector.data();
  const int n = first_count + second_count;
  if (n < 2) {
    std::fill_n(s, kStatCount, kStatMissing);
    return;
  }
  const bool listing = is_long(output_length);
  constexpr int console = textio::kConsole;

  // 1. Means of the actual values (A) and of the estimates over the n years.
  cross(pair_matrix, n, 2, means, sds, corr_matrix, 0, 0, list_unit, ZeroSdNote::Silent);
  const float* actual = pair_matrix.col(0);
  const float* estimate = pair_matrix.col(1);
  float* residual = pair_matrix.col(2);
  const bool actual_constant = is_constant(actual, n);
  // Constant actual values are their own mean: every cross product is then exactly 0.
  const float mean_actual = actual_constant ? actual[0] : means[0];

  // 2, 3. Pearson r, and the robust correlation with its line actual = a + b estimate.
  // A constant series has no Pearson r (pearsn would correlate rounding residues).
  float r = 0.0f, line_a = 0.0f, line_b = 0.0f;
  pearsn(estimate, actual, n, r, line_a, line_b);
  if (actual_constant || is_constant(estimate, n)) r = std::numeric_limits<float>::quiet_NaN();
  float robust_r = 0.0f, robust_a = 0.0f, robust_b = 0.0f;
  robcor(estimate, actual, pair_matrix.col(3), pair_matrix.col(4), pair_matrix.col(5),
         pair_matrix.col(6), n, robust_r, robust_a, robust_b, kRobustTuning);

  // 4, 5. The years: residuals, the listing rows, and the cross products by sign.
  if (listing) {
    textio::write(list_unit,
                  "(t20,'Verification Data'//t10,'Year',4x,'Actual',4x,'Estimate',4x,"
                  "'Residual',4x,'Robust Estimate',4x,'Robust Residual'/)");
  }
  ProductSums positive, other;
  for (int row = 0; row < n; ++row) {
    const float act = actual[row];
    const float est = estimate[row];
    residual[row] = act - est;
    if (listing) {
      if (row == first_count && first_count > 0) textio::write(list_unit, "(t10,72('-'))");
      const int year = row < first_count ? first_year1 + row : first_year2 + (row - first_count);
      const float robust_est = robust_a + robust_b * est;
      const float robust_res = act - robust_est;
      textio::write(list_unit, "(t10,i4,f10.3,f11.3,f12.3,f16.3,f19.3)", year, act, est,
                    residual[row], robust_est, robust_res);
    }
    const float product = (est - mean_actual) * (act - mean_actual);
    if (product > 0.0f) {
      positive.add(product);
    } else {
      other.add(product);
    }
  }

  // 6. Equality of the means: Welch's t of actual against estimate.
  float mean_t = 0.0f, mean_p = 0.0f;
  tutest(actual, n, estimate, n, mean_t, mean_p);
  s[kStatMeanDiff] = value_or_missing(means[0] - means[1]);
  s[kStatMeanDiffProb] = value_or_missing(mean_p);
  if (listing) {
    textio::write(console,
                  "(1x,'Equality of means -  diff:',f8.3,t40,' t-stat: ',f7.3,t60,'prob: ',f7.5)",
                  s[kStatMeanDiff], listed_statistic(mean_t), s[kStatMeanDiffProb]);
    textio::write(list_unit,
                  "(/t10,'Equality of means -  diff:',f9.3,t49,' t-stat: ',f7.3,t69,'prob: ',f7.5)",
                  s[kStatMeanDiff], listed_statistic(mean_t), s[kStatMeanDiffProb]);
  }

  // 7. Sign test with a continuity correction towards n/2.
  const float h = other.count > positive.count ? 0.5f : -0.5f;
  const float sign_z = (static_cast<float>(positive.count) + h - static_cast<float>(n) / 2.0f) /
                       (std::sqrt(static_cast<float>(n)) / 2.0f);
  const float sign_p = one_tailed(sign_z, prob(kNormalZ, sign_z, 0, 0));

  // 8. Cross-products means test: is the mean positive product larger than the mean size of
  // the negative ones? It needs two products of each sign (a mean and a variance each).
  float xprod_d = kStatMissing, xprod_t = kStatMissing, xprod_p = kStatMissing;
  if (positive.count >= 2 && other.count >= 2) {
    const float v_plus = positive.variance();
    const float v_minus = other.variance();
    xprod_d = positive.mean() - std::fabs(other.mean());
    const float t = xprod_d / std::sqrt(v_plus / static_cast<float>(positive.count) +
                                        v_minus / static_cast<float>(other.count));
    if (std::isfinite(t)) {
      xprod_t = t;
      xprod_p = prob(kStudentT, t, positive.count + other.count - 2, 0) * 0.5f;
      if (t < 0.0f) xprod_p = 1.0f;
    } else if (std::isinf(t)) {
      xprod_p = t > 0.0f ? 0.0f : 1.0f;  // no spread in either group: the limit of a large t
    }
  }
  s[kStatXprodT] = xprod_t;
  s[kStatXprodProb] = xprod_p;
  if (listing) {
    textio::write(console,
                  "(1x,'Cross-products means test:',f8.3,t40,' t-stat: ',f7.3,t60,'prob: ',f7.5)",
                  xprod_d, xprod_t, xprod_p);
    textio::write(list_unit,
                  "(/t10,'Cross-products means test:',f9.3,t49,' t-stat: ',f7.3,t69,"
                  "'prob: ',f7.5)",
                  xprod_d, xprod_t, xprod_p);
  }

  // 9. Sign test results.
  s[kStatSignPlus] = static_cast<float>(positive.count);
  s[kStatSignMinus] = static_cast<float>(other.count);
  s[kStatSignProb] = sign_p;
  if (listing) {
    textio::write(console,
                  "(1x,'Sign test:',t25,i5,'+',1x,i3,'-',t40,'z-score: ',f7.3,t60,'prob: ',f7.5)",
                  positive.count, other.count, sign_z, sign_p);
    textio::write(list_unit,
                  "(t10,'Sign test:',t34,i5,'+',1x,i3,'-',t49,'z-score: ',f7.3,t69,"
                  "'prob: ',f7.5)",
                  positive.count, other.count, sign_z, sign_p);
  }

  // 10. Pearson correlation.
  const CorrelationTest pearson = correlation_test(r, n);
  s[kStatPearsonR] = value_or_missing(r);
  s[kStatPearsonProb] = pearson.p;
  if (listing) {
    textio::write(console,
                  "(1x,'Pearson correlation:',t25,'  r = ',f5.3,t40,' t-stat: ',f7.3,t60,"
                  "'prob: ',f7.5)",
                  s[kStatPearsonR], listed_statistic(pearson.t), pearson.p);
    textio::write(list_unit,
                  "(t10,'Pearson correlation:',t34,'  r = ',f5.3,t49,' t-stat: ',f7.3,t69,"
                  "'prob: ',f7.5)",
                  s[kStatPearsonR], listed_statistic(pearson.t), pearson.p);
  }

  // 11. Robust correlation.
  const CorrelationTest robust = correlation_test(robust_r, n);
  s[kStatRobustR] = value_or_missing(robust_r);
  s[kStatRobustProb] = robust.p;
  if (listing) {
    textio::write(console,
                  "(1x,'Robust correlation:',t25,'  r = ',f5.3,t40,' t-stat: ',f7.3,t60,"
                  "'prob: ',f7.5)",
                  s[kStatRobustR], listed_statistic(robust.t), robust.p);
    textio::write(list_unit,
                  "(t10,'Robust correlation:',t34,'  r = ',f5.3,t49,' t-stat: ',f7.3,t69,"
                  "'prob: ',f7.5)",
                  s[kStatRobustR], listed_statistic(robust.t), robust.p);
  }

  // 12. Spearman rank correlation (columns 3 and 4 as work).
  float d = 0.0f, zd = 0.0f, probd = 0.0f, rs = 0.0f, rs_t = 0.0f, rs_p = 0.0f;
  spear(actual, estimate, n, pair_matrix.col(3), pair_matrix.col(4), d, zd, probd, rs, rs_t,
        rs_p);
  s[kStatSpearmanR] = value_or_missing(rs);
  s[kStatSpearmanProb] = std::isnan(rs_p) ? kStatMissing : one_tailed(rs_t, rs_p);
  if (listing) {
    textio::write(console,
                  "(1x,'Spearman correlation:',t25,'  r = ',f5.3,t40,' t-stat: ',f7.3,t60,"
                  "'prob: ',f7.5)",
                  s[kStatSpearmanR], listed_statistic(rs_t), s[kStatSpearmanProb]);
    textio::write(list_unit,
                  "(t10,'Spearman correlation:',t34,'  r = ',f5.3,t49,' t-stat: ',f7.3,t69,"
                  "'prob: ',f7.5)",
                  s[kStatSpearmanR], listed_statistic(rs_t), s[kStatSpearmanProb]);
  }

  // 13. Kendall's tau.
  float tau = 0.0f, tau_z = 0.0f, tau_p = 0.0f;
  kendl1(actual, estimate, n, tau, tau_z, tau_p);
  s[kStatKendallTau] = value_or_missing(tau);
  s[kStatKendallProb] = std::isnan(tau_p) ? kStatMissing : one_tailed(tau_z, tau_p);
  if (listing) {
    textio::write(console,
                  "(1x,'Kendall TAU:',t25,'  t = ',f5.3,t40,'z-score: ',f7.3,t60,'prob: ',f7.5)",
                  s[kStatKendallTau], listed_statistic(tau_z), s[kStatKendallProb]);
    textio::write(list_unit,
                  "(t10,'Kendall TAU:',t34,'  t = ',f5.3,t49,'z-score: ',f7.3,t69,"
                  "'prob: ',f7.5)",
                  s[kStatKendallTau], listed_statistic(tau_z), s[kStatKendallProb]);
  }

  // 14. Bootstrap medians of RE and CE.
  float median_re = 0.0f, median_ce = 0.0f;
  crosval2(actual, estimate, n, actual_mean, median_re, median_ce);
  s[kStatMedianRe] = value_or_missing(median_re);
  s[kStatMedianCe] = value_or_missing(median_ce);

  // 15. RE and CE.
  float re = 0.0f, term1 = 0.0f, term2 = 0.0f, term3 = 0.0f, ce = 0.0f;
  rece(actual, estimate, n, actual_mean, re, term1, term2, term3, ce);
  s[kStatRe] = value_or_missing(re);
  s[kStatCe] = value_or_missing(ce);
  if (listing) {
    textio::write(console,
                  "(1x,'Reduction of Error: ',t28,f8.3/1x,'Coeff. of Efficiency: ',t28,f8.3)",
                  s[kStatRe], s[kStatCe]);
    textio::write(list_unit,
                  "(t10,'Reduction of Error:',t32,f13.3/t10,'Coeff. of Efficiency:',t32,f13.3)",
                  s[kStatRe], s[kStatCe]);
  }
}

}  // namespace tavik
