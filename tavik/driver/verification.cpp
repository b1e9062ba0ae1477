// Verification of the models: per-model statistics on calibration and verification years, the
// calibration moments, the summary array and the four summary tables.
#include "tavik/driver/verification.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tavik/kernel/moments.h"
#include "tavik/kernel/ordered_work.h"
#include "tavik/kernel/verify.h"
#include "textio/io.h"

namespace tavik {

namespace {

// Scores reconstructed series against actual ones and tabulates the result. For a model,
// verify_model loads actual and reconstructed values into columns 0 and 1 of a pair matrix, then
// reloads or differences them in place between four verify calls, so the order of its steps
// matters. Each call fills one table of VerificationResults, which print_summary_tables later
// prints and condenses into the summary array. verify_models runs a callback per model, on one
// thread or several; parallel work relies on each thread having its own pair matrix and each model
// writing its own slots.
constexpr int kCon = textio::kConsole;

bool is_long(char length) { return length == 'L' || length == 'l'; }

// The arrays verify overwrites besides the pair matrix (nothing here reads them afterwards).
struct VerifyScratch {
  std::array<float, 2> means{};
  std::array<float, 2> sds{};
  Matrix<float> corr{2, 2};
  std::array<float, kStatCount> stats{};
};

// verify on rows 0..count1+count2-1 of the pair matrix; its vector goes to table t of model k.
void verify_into(VerificationResults& res, int k, int t, Matrix<float>& pair, float actual_mean,
                 int count1, int first1, int count2, int first2, char length) {
  // Local to the call, so models verified on different threads share none of these output arrays.
  VerifyScratch s;
  // The first count1 rows are taken as years from first1 and the next count2 rows as years from
  // first2; calibration calls pass 0, 0 for the second block.
  verify(pair.view(), actual_mean, count1, first1, count2, first2, s.means, s.sds, s.corr.view(),
         length, 6, s.stats);
  for (int i = 0; i < kStatCount; ++i) res.stat(k, i, t) = s.stats[i];
}

// Rows 0..n_cal-1 of the pair matrix take the calibration years; returns the actual mean.
float fill_calibration_years(const CalibratedRun& run, const ModelSeries& m, Matrix<float>& pair) {
  float sum = 0.0f;
  // Each series has its own first year, so the same calendar year sits at different offsets. With
  // cal_first 1900 and actual_first_year 1880, row 0 takes actual[20]. Both series must cover the
  // whole calibration period.
  for (int r = 0; r < run.n_cal; ++r) {
    const int y = run.cal_first + r;
    pair(r, 0) = m.actual[y - m.actual_first_year];
    pair(r, 1) = m.recon[y - m.recon_first_year];
    sum += pair(r, 0);
  }
  // n_cal must be at least 1, as it is the divisor here.
  return sum / static_cast<float>(run.n_cal);
}

// moment on columns 0 and 1 over the calibration years: the calibration moments of model k.
void calibration_moments(const CalibratedRun& run, int k, Matrix<float>& pair,
                         VerificationResults& res) {
  // Both moment calls write to the same variables, so the mean and sd of column 0 are stored
  // before the second call replaces them; the other four results are dropped.
  float mean = 0, adev = 0, sd = 0, var = 0, skew = 0, kurt = 0;
  moment(std::span<const float>(pair.view().col(0), run.n_cal), run.n_cal, mean, adev, sd, var,
         skew, kurt);
  res.actual_mean[k] = mean;
  res.actual_sd[k] = sd;
  moment(std::span<const float>(pair.view().col(1), run.n_cal), run.n_cal, mean, adev, sd, var,
         skew, kurt);
  res.recon_mean[k] = mean;
  res.recon_sd[k] = sd;
}

// Signed r squared: r squared, negative when r is; a missing r stays missing.
float signed_r2(float r) {
  // Tested before squaring, because the square of the marker need not equal the marker and would
  // then pass for a real value.
  if (r == kStatMissing) return kStatMissing;
  // Keeps the direction of the relation that squaring would hide: r = -0.5 gives -0.25, r = 0.5
  // gives 0.25.
  return r < 0.0f ? -(r * r) : r * r;
}

void differenced_lines() {
  textio::write(kCon, "(/1x,'1st-differenced actual and reconstructed data:')");
  textio::write(6, "(/t10,'1st-differenced actual and reconstructed data:')");
}

}  // namespace

// With a common period of 1850-1980 and calibration on 1900-1950, block 1 is 1850-1899 (50 years)
// and block 2 is 1951-1980 (30 years), 80 in total. A block that does not exist keeps its zeros,
// so loops over its count do not run.
VerificationPeriod verification_period(const CalibratedRun& run) {
  VerificationPeriod v;
  if (run.cal_first > run.common_first) {
    v.first1 = run.common_first;
    v.last1 = run.cal_first - 1;
    v.count1 = v.last1 - v.first1 + 1;
  }
  if (run.cal_last < run.common_last) {
    v.first2 = run.cal_last + 1;
    v.last2 = run.common_last;
    v.count2 = v.last2 - v.first2 + 1;
  }
  return v;
}

// Discards earlier results: every statistic and moment restarts at zero. A negative model count is
// treated as none.
void VerificationResults::resize(int n_models) {
  n_ = std::max(n_models, 0);
  // One flat array, ordered by model, then table, then statistic: stat(1, 3, 2) is element (1 * 4
  // + 2) * 20 + 3 = 123. The cast comes first so that the product is formed in size_t rather than
  // int.
  store_.assign(static_cast<std::size_t>(n_) * kTables * kStats, 0.0f);
  actual_mean.assign(n_, 0.0f);
  actual_sd.assign(n_, 0.0f);
  recon_mean.assign(n_, 0.0f);
  recon_sd.assign(n_, 0.0f);
  summary.resize(n_, kSummaryCols, 0.0f);
}

// The same matrix holds calibration and then verification years, hence the larger count: 51
// calibration and 80 verification years give 80 rows. The code here fills columns 0 and 1, but
// verify receives all seven.
Matrix<float> make_pair_matrix(const CalibratedRun& run, const VerificationPeriod& period) {
  return Matrix<float>(std::max({run.n_cal, period.total(), 2}), 7);
}

char ask_verification_length(const Dialogue& dlg) {
  textio::Text c(1);
  if (dlg.replay()) {
    // The one old-log row whose absence does not end the run: the log gains it instead.
    const auto r = textio::try_read(kOldLogUnit, "(t38,a)", c);
    if (r.status == textio::IoStatus::End) {
      // The failed read leaves the unit past the end of the file; the backspace puts it back
      // before the end, so that the write can append the line. A later replay of this log then
      // finds an answer.
      c = "s";
      textio::backspace(kOldLogUnit);
      textio::write(kOldLogUnit, "(1x,'Verification output length:',t38,a)", c);
    } else if (r.status != textio::IoStatus::Ok) {
      // A line that does not read is fatal, as in every replay read: read it again unguarded.
      textio::backspace(kOldLogUnit);
      // This read has no status to return, so the same bad line now ends the run with the usual
      // I/O error.
      textio::read(kOldLogUnit, "(t38,a)", c);
    }
    return c[0];
  }
  const Question q{.prompt = "(/1x,'Long (L) or Short (S) verification output',t45,'==> ',t45,$)",
                   .replay = "(t38,a)",
                   .offers = kNone};
  c = dlg.ask_char(q).value;
  // Replaced before logging, so the log holds the effective answer and not a blank.
  if (c.is_blank()) c = "s";
  dlg.log("(1x,'verification output length:',t38,a)", c);
  return c[0];
}

// The pair matrix is working storage and its previous contents are overwritten. The two
// calibration means computed along the way are kept for the verification tables, so the
// calibration half has to run first.
void verify_model(const VerificationSetup& setup, VerificationPass pass, int k, int p,
                  const ModelSeries& series, Matrix<float>& pair, VerificationResults& res) {
  const CalibratedRun& run = *setup.run;
  const bool lng = is_long(setup.length);
  if (lng) {
    textio::write(kCon, "(/1x,'Verification tests for predictand ',i3/)", p);
    textio::write(6, "(//t10,'Verification tests for predictand ',i3/)", p);
    // Point-by-point and reddened passes match neither branch and print just the predictand
    // heading.
    if (pass == VerificationPass::Scores) {
      textio::write(kCon, "(1x,'First on the ','predictand eigenvector scores:')");
      textio::write(6, "(t10,'The predictand eigenvector scores:')");
    } else if (pass == VerificationPass::Backtransformed) {
      textio::write(kCon, "(1x,'Now on the ','backtransformed predictand reconstructions:')");
      textio::write(6, "(t10,'The backtransformed predictand reconstructions:')");
    }
  }

  // Calibration years, undifferenced: table 1 and the calibration moments.
  const float cal_mean = fill_calibration_years(run, series, pair);
  if (lng) {
    textio::write(kCon, "(/1x,'First on the calibration period data: ',i4,' - ',i4)",
                  run.cal_first, run.cal_last);
    textio::write(6, "(/t10,'First on the calibration period data: ',i4,' - ',i4)",
                  run.cal_first, run.cal_last);
    textio::write(kCon, "(/1x,'Undifferenced actual and reconstructed data:')");
    textio::write(6, "(/t10,'undifferenced actual and reconstructed data:')");
  }
  verify_into(res, k, 0, pair, cal_mean, run.n_cal, run.cal_first, 0, 0, setup.length);
  // Has to come before the differencing below, which overwrites the values these moments are taken
  // from.
  calibration_moments(run, k, pair, res);

  // Calibration years, first-differenced: table 2.
  const int nd = run.n_cal - 1;
  float dsum = 0.0f;
  // Going upward makes the in-place update work: row i + 1 is still undifferenced when row i is
  // replaced. Actual values 3, 5, 4 become 2, -1 with mean 0.5; the last row keeps its old 4 and
  // is left out by the count nd.
  for (int i = 0; i < nd; ++i) {
    pair(i, 0) = pair(i + 1, 0) - pair(i, 0);
    pair(i, 1) = pair(i + 1, 1) - pair(i, 1);
    dsum += pair(i, 0);
  }
  // One calibration year leaves no difference: verify reports every statistic missing then.
  const float dcal_mean = nd > 0 ? dsum / static_cast<float>(nd) : 0.0f;
  if (lng) differenced_lines();
  // A difference belongs to the later of its two years, so the series starts one year after
  // cal_first.
  verify_into(res, k, 1, pair, dcal_mean, std::max(nd, 0), run.cal_first + 1, 0, 0, setup.length);

  // Verification years: block 1, then block 2, undifferenced: table 3.
  const VerificationPeriod& v = setup.period;
  // r runs on through both loops, which puts block 2 directly below block 1, starting at row
  // count1.
  int r = 0;
  for (int y = v.first1; y < v.first1 + v.count1; ++y, ++r) {
    pair(r, 0) = series.actual[y - series.actual_first_year];
    pair(r, 1) = series.recon[y - series.recon_first_year];
  }
  for (int y = v.first2; y < v.first2 + v.count2; ++y, ++r) {
    pair(r, 0) = series.actual[y - series.actual_first_year];
    pair(r, 1) = series.recon[y - series.recon_first_year];
  }
  if (lng) {
    // Names both spans or the one that exists; with no verification years the period line is
    // omitted.
    if (v.count1 > 0 && v.count2 > 0) {
      textio::write(kCon,
                    "(/1x,'Now on the verification period data: ',i4,' - ',i4,' and ',i4,' - ',"
                    "i4)",
                    v.first1, v.last1, v.first2, v.last2);
      textio::write(6,
                    "(/t10,'Now on the verification period data: ',i4,' - ',i4,' and ',i4,' - ',"
                    "i4)",
                    v.first1, v.last1, v.first2, v.last2);
    } else if (v.count1 > 0 || v.count2 > 0) {
      const int f = v.count1 > 0 ? v.first1 : v.first2;
      const int l = v.count1 > 0 ? v.last1 : v.last2;
      textio::write(kCon, "(/1x,'Now on the verification period data: ',i4,' - ',i4)", f, l);
      textio::write(6, "(/t10,'Now on the verification period data: ',i4,' - ',i4)", f, l);
    }
    textio::write(kCon, "(/1x,'Undifferenced actual and reconstructed data:')");
    textio::write(6, "(/t10,'Undifferenced actual and reconstructed data:')");
  }
  // Passes the mean of the calibration years as the actual mean, not the mean of the verification
  // years now in the matrix.
  verify_into(res, k, 2, pair, cal_mean, v.count1, v.first1, v.count2, v.first2, setup.length);

  // Verification years, first-differenced within each block: table 4.
  const int d1 = std::max(v.count1 - 1, 0);
  const int d2 = std::max(v.count2 - 1, 0);
  for (int i = 0; i < d1; ++i) {
    pair(i, 0) = pair(i + 1, 0) - pair(i, 0);
    pair(i, 1) = pair(i + 1, 1) - pair(i, 1);
  }
  // Block 2's differences close up behind block 1's. With counts 4 and 3, d1 is 3 and d2 is 2: raw
  // rows 4 to 6 yield differences in rows 3 and 4. The target row is never beyond the row being
  // read first, so no raw value is lost before use.
  for (int i = 0; i < d2; ++i) {
    const int from = v.count1 + i;
    pair(d1 + i, 0) = pair(from + 1, 0) - pair(from, 0);
    pair(d1 + i, 1) = pair(from + 1, 1) - pair(from, 1);
  }
  if (lng) differenced_lines();
  // As with table 3, the reference mean comes from calibration, here that of the differenced
  // calibration years.
  verify_into(res, k, 3, pair, dcal_mean, d1, v.first1 + 1, d2, v.first2 + 1, setup.length);
}

// Leaves tables 1 to 3 and summary columns 5 to 9 (0-based) as they were, which is zero after a
// resize.
void verify_calibration_only(const VerificationSetup& setup, int k, int p,
                             const ModelSeries& series, Matrix<float>& pair,
                             VerificationResults& res) {
  const CalibratedRun& run = *setup.run;
  const float cal_mean = fill_calibration_years(run, series, pair);
  verify_into(res, k, 0, pair, cal_mean, run.n_cal, run.cal_first, 0, 0, setup.length);
  calibration_moments(run, k, pair, res);
  // Reads table 0 of the store, so it must follow verify_into.
  fill_summary_calibration(res, k, p, run.predictand_coords);
}

// Also consulted by verify_models before any work starts, so the choice of threads and the pause
// itself rest on the same test.
bool pauses_after_verification(const VerificationSetup& setup, int predictand_count) {
  if (setup.length == 'S' || setup.length == 's') return false;
  // kNoPause is the largest int, so passing it as the count fails this comparison and rules out a
  // pause.
  return predictand_count <= 10 && !is_yes(setup.run->replay_flag);
}

void pause_after_verification(const VerificationSetup& setup, int predictand_count) {
  if (!pauses_after_verification(setup, predictand_count)) return;
  textio::write(kCon, "(/1x,'<ret> to continue or / to stop',1x,$)");
  textio::Text c(1);
  textio::read_answer(c);
  // Any other answer, a blank one included, goes on to the next model.
  if (c[0] == '/') textio::stop(" ");
}

void verify_models(const VerificationSetup& setup, int n_models, int predictand_count,
                   const std::function<void(int k, Matrix<float>& pair)>& verify_one) {
  const CalibratedRun& run = *setup.run;
  // A pause waits for the user between two models, which requires them to run one after another on
  // this thread.
  const int threads = pauses_after_verification(setup, predictand_count)
                          ? 1
                          : ordered_work_threads(n_models);
  if (threads <= 1) {
    // One matrix serves all models in turn, since each verification reloads the rows it uses.
    Matrix<float> pair = make_pair_matrix(run, setup.period);
    for (int k = 0; k < n_models; ++k) {
      verify_one(k, pair);
      pause_after_verification(setup, predictand_count);
    }
    return;
  }
  // One matrix per thread, not per model: a thread overwrites its matrix for each model it takes,
  // and two threads must not share one.
  std::vector<Matrix<float>> pairs(static_cast<std::size_t>(threads));
  for (Matrix<float>& pair : pairs) pair = make_pair_matrix(run, setup.period);
  // Text written by a model is captured and replayed by the second callback, so lines of different
  // models do not mix. No pause call is needed, as this path is reached only when none can come.
  ordered_work(
      n_models, threads, [&](int k, int thread) { verify_one(k, pairs[thread]); },
      [](int, textio::Capture& output) { output.replay(); });
}

void fill_summary_calibration(VerificationResults& res, int k, int p,
                              MatrixView<const float> predictand_coords) {
  // p is 1-based and the coordinate rows are 0-based. If p is out of range or a coordinate column
  // is lacking, columns 0 and 1 keep their earlier values and the statistics are still filled in.
  if (p >= 1 && p <= predictand_coords.ld() && predictand_coords.cols() >= 2) {
    res.summary(k, 0) = predictand_coords(p - 1, 0);
    res.summary(k, 1) = predictand_coords(p - 1, 1);
  }
  res.summary(k, 2) = signed_r2(res.stat(k, kStatPearsonR, 0));
  res.summary(k, 3) = res.stat(k, kStatMedianRe, 0);
  res.summary(k, 4) = res.stat(k, kStatMedianCe, 0);
}

// Takes its values from table 2, the undifferenced verification years, so that table must be
// filled first. Unlike the calibration part it carries RE and CE as well as their medians.
void fill_summary_verification(VerificationResults& res, int k) {
  res.summary(k, 5) = signed_r2(res.stat(k, kStatPearsonR, 2));
  res.summary(k, 6) = res.stat(k, kStatRe, 2);
  res.summary(k, 7) = res.stat(k, kStatCe, 2);
  res.summary(k, 8) = res.stat(k, kStatMedianRe, 2);
  res.summary(k, 9) = res.stat(k, kStatMedianCe, 2);
}

void print_summary_tables(VerificationPass pass, int n_models, std::span<const std::int32_t> p,
                          MatrixView<const float> predictand_coords, VerificationResults& res,
                          std::span<std::int32_t> model_list_copy) {
  const bool red = pass == VerificationPass::Reddened;
  // A point-by-point pass matches no branch and gets no pass heading.
  if (pass == VerificationPass::Scores)
    textio::write(6, "(/t32,'*** Predictand Eigenvector Scores ***')");
  else if (pass == VerificationPass::Backtransformed)
    textio::write(6, "(/t26,'*** Backtransformed Predictand Reconstructions ***')");
  else if (red) {
    textio::write(kCon, "(/1x,'*** Reconstructions With Autoregression Added In ***')");
    textio::write(6, "(//t26,'*** Reconstructions With Autoregression Added In ***'/)");
  }
  static constexpr std::array<std::string_view, 4> kConsoleTitles{
      "(/1x,'Calibration Period Results On Undifferenced Data: see output if >20')",
      "(/1x,'Calibration Period Results On 1st-differenced Data: see output if >20')",
      "(/1x,'Verification Period Results On Undifferenced Data: see output if >20')",
      "(/1x,'Verification Period Results On 1st-differenced Data: see output if >20')"};
  static constexpr std::array<std::string_view, 4> kListTitles{
      "(/t27,'Calibration Period Results On Undifferenced Data'/)",
      "(/t26,'Calibration Period Results On 1st-differenced Data'/)",
      "(/t27,'Verification Period Results On Undifferenced Data'/)",
      "(/t26,'Verification Period Results On 1st-differenced Data'/)"};
  static constexpr std::array<std::string_view, 4> kReddenedListTitles{
      "(/t28,'Calibration Period Results On Undifferenced Data'/)",
      "(/t27,'Calibration Period Results On 1st-differenced Data'/)",
      "(/t28,'Verification Period Results On Undifferenced Data'/)",
      "(/t27,'Verification Period Results On 1st-differenced Data'/)"};
  // Both variants give the same row width: 1x,i3 and i4 each take 4 columns, 4x,i3 and i7 each
  // take 7. They differ in the room for the predictand number, three digits in a reddened pass.
  const std::string_view con_row =
      red ? "(1x,i3,3(f7.3,f6.3),4f8.3,f9.3,f6.3)" : "(i4,3(f7.3,f6.3),4f8.3,f9.3,f6.3)";
  const std::string_view list_row =
      red ? "(4x,i3,3(f7.3,f6.3),4f8.3,f9.3,f6.3)" : "(i7,3(f7.3,f6.3),4f8.3,f9.3,f6.3)";
  // Above 20 models the console gets the table titles without column headings or rows; the listing
  // gets everything.
  const bool on_console = n_models < 21;

  for (int t = 0; t < 4; ++t) {
    textio::write(kCon, kConsoleTitles[t]);
    textio::write(6, red ? kReddenedListTitles[t] : kListTitles[t]);
    if (on_console) {
      textio::write(kCon,
                    "(/8x,'Pearson r     Robust r    Spearman r       RE and CE Statistics     "
                    "    Xprod Mean')");
      textio::write(kCon,
                    "(6x,'-----------  -----------  -----------  -------------------------------"
                    "  ------------')");
      textio::write(kCon,
                    "(1x,'Var   Corr   Pct   Corr   Pct   Corr   Pct     RE      CE    MedRE   "
                    "MedCE    tstat   Pct')");
    }
    textio::write(6,
                  "(11x,'Pearson      Robust      Spearman         RE and CE Statistics         "
                  "Xprod Mean')");
    textio::write(6,
                  "(9x,'-----------  -----------  -----------  -------------------------------  "
                  "------------')");
    textio::write(6,
                  "(4x,'Var   Corr   Pct   Corr   Pct   Corr   Pct     RE      CE    MedRE   "
                  "MedCE    tstat   Pct')");
    for (int k = 0; k < n_models; ++k) {
      // Stored again for each of the four tables with the same value; the span needs room for
      // n_models entries.
      model_list_copy[k] = k + 1;
      auto s = [&](int i) { return res.stat(k, i, t); };
      const std::int32_t num = p[k];
      // The argument order follows the printed columns, not the store: the median RE and CE sit at
      // 17 and 18 but are printed before the product-mean t statistic and its percentage at 15 and
      // 16.
      if (on_console)
        textio::write(kCon, con_row, num, s(0), s(1), s(2), s(3), s(4), s(5), s(6), s(7), s(17),
                      s(18), s(15), s(16));
      textio::write(6, list_row, num, s(0), s(1), s(2), s(3), s(4), s(5), s(6), s(7), s(17), s(18),
                    s(15), s(16));
      // The summary row is built from the two undifferenced tables; tables 1 and 3 are printed but
      // add nothing to it.
      if (t == 0) fill_summary_calibration(res, k, num, predictand_coords);
      if (t == 2) fill_summary_verification(res, k);
    }
  }
}

}  // namespace tavik
