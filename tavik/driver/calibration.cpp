// Common period and calibration of a tavik run.
#include "tavik/driver/calibration.h"

#include <algorithm>

#include "tavik/driver/dialogue.h"
#include "tavik/kernel/cross.h"
#include "tavik/kernel/cross_moments.h"
#include "textio/io.h"

namespace tavik {

namespace {

using textio::kConsole;

// cross on the calibration matrix: print nothing (the columns are standardised whole after it).
constexpr int IPT = 0;

// The calibration period, clipped to the common period. Interactive: asked again while the
// clipped last year is before the clipped first year ("B" at the last year returns to the
// first year); the two answer lines are written once the period is accepted. Replay: the
// logged years, clipped; a period still reversed ends the run.
YearPeriod ask_calibration_period(const Dialogue& dlg, const YearPeriod& common) {
  const Question first_q{
      .prompt = "(/1x,'Enter the calibration period:'/t5,'First year',t45,'==> ',$)",
      .replay = "(t35,i4)",
      .buffer = 4,
      .offers = kStop};
  const Question last_q{.prompt = "(t5,'Last year',t45,'==> ',$)",
                        .replay = "(t35,i4)",
                        .buffer = 4,
                        .offers = kStop | kBack};
  YearPeriod p;
  for (;;) {
    p.first = std::max(dlg.ask_int(first_q, "(i4)").value, common.first);
    const Answer<std::int32_t> last = dlg.ask_int(last_q, "(i4)");
    if (last.back()) continue;
    p.last = std::min(last.value, common.last);
    if (p.last >= p.first) break;
    if (dlg.replay()) textio::stop_failed("error reading calibratin period");
  }
  dlg.log("(1x,'Calibration first year:',t35,i4)", p.first);
  dlg.log("(1x,'Calibration last year:',t35,i4)", p.last);
  dlg.echo("(/1x,'Calibration period: ',i4,'-',i4,3x,i4,' years')", p.first, p.last, p.n_years());
  return p;
}

}  // namespace

void shift_southern_hemisphere(VariableSet& predictors, const RunStart& run) {
  if (!is_yes(run.sh_answer)) return;
  if (run.sh_set == 1)
    predictors.record.first_year += 1;
  else if (run.sh_set == 2)
    predictors.record.first_year -= 1;
  predictors.last_year = predictors.record.first_year + predictors.record.n_years - 1;
}

YearPeriod common_period(const VariableSet& predictors, const VariableSet& predictands) {
  return {std::max(predictors.record.first_year, predictands.record.first_year),
          std::min(predictors.last_year, predictands.last_year)};
}

void fill_calibration_matrix(Calibration& cal, const VariableSet& predictors,
                             const VariableSet& predictands) {
  cal.n_predictors = std::max(predictors.record.n_vars, 0);
  cal.n_predictands = std::max(predictands.record.n_vars, 0);
  cal.n_cols = cal.n_predictors + cal.n_predictands;
  cal.matrix.resize_for_overwrite(cal.n_cal, cal.n_cols);
  const int p_row0 = cal.period.first - predictors.record.first_year;
  const int q_row0 = cal.period.first - predictands.record.first_year;
  for (int j = 0; j < cal.n_predictors; ++j)
    for (int r = 0; r < cal.n_cal; ++r) cal.matrix(r, j) = predictors.x(p_row0 + r, j);
  for (int j = 0; j < cal.n_predictands; ++j)
    for (int r = 0; r < cal.n_cal; ++r)
      cal.matrix(r, cal.n_predictors + j) = predictands.x(q_row0 + r, j);
}

void calibrate(RunSets& sets, const RunStart& run, Calibration& cal) {
  const Dialogue dlg(run.replay_flag);
  VariableSet& p = sets.predictors;
  const VariableSet& q = sets.predictands;

  shift_southern_hemisphere(p, run);
  cal.common = common_period(p, q);
  textio::write(kConsole,
                "(/1x,'Predictors-Predictand common period: ',i4,' - ',i4,3x,i4,' years')",
                cal.common.first, cal.common.last, cal.common.n_years());
  dlg.list("(//t10,'Predictor-Predictand common period: ',i4,' - ',i4,3x,i4,' years')",
           cal.common.first, cal.common.last, cal.common.n_years());

  cal.period = ask_calibration_period(dlg, cal.common);
  cal.n_cal = cal.period.n_years();
  dlg.list(
      "(/t10,'For the calibration period:'/t15,'First year:',t45,i4/t15,'Last year:',t45,i4"
      "/t15,'Total years:',t45,i4)",
      cal.period.first, cal.period.last, cal.n_cal);

  fill_calibration_matrix(cal, p, q);
  cal.means.assign(cal.n_cols, 0.0f);
  cal.sds.assign(cal.n_cols, 0.0f);
  // cross writes every element of the block (first touched by its threads, not cleared here).
  cal.corr.resize_for_overwrite(cal.n_cols, cal.n_cols);
  cross(cal.matrix.view(), cal.n_cal, cal.n_cols, cal.means, cal.sds, cal.corr.view(), 0, IPT,
        kListUnit);
  // Every calibration value standardised, those at or below -99 too (cross's transformation
  // passes them by; here they are data).
  standardise_columns(cal.matrix.view(), cal.n_cal, cal.n_cols, cal.means, cal.sds);

  // Every predictor year with the calibration statistics (a predictor constant over the
  // calibration years is centred only).
  standardise_columns(p.x.view(), p.record.n_years, cal.n_predictors, cal.means, cal.sds);
}

}  // namespace tavik
