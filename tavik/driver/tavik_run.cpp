// The tavik main program: the flow of one run.
#include "tavik/driver/tavik_run.h"

#include <algorithm>

#include "tavik/driver/calibrated_run.h"
#include "tavik/driver/calibration.h"
#include "tavik/driver/end_run.h"
#include "tavik/driver/folder_lock.h"
#include "tavik/driver/models.h"
#include "tavik/driver/read_sets.h"
#include "tavik/driver/start_run.h"
#include "textio/io.h"

namespace tavik {

namespace {

// Coordinates (longitude, latitude) for every variable of the set; missing rows are 0.
void ensure_coordinates(VariableSet& set) {
  const int n = set.record.n_vars;
  if (set.coords.rows() >= n && set.coords.cols() >= 2) return;
  Matrix<float> grown(std::max(n, 1), 2, 0.0f);
  for (int j = 0; j < std::min(set.coords.cols(), 2); ++j)
    for (int i = 0; i < std::min(set.coords.rows(), n); ++i) grown(i, j) = set.coords(i, j);
  set.coords = std::move(grown);
}

// Views of what reading and calibration left, for the regression steps.
CalibratedRun calibrated_run(const RunStart& run, RunSets& sets, Calibration& cal) {
  VariableSet& p = sets.predictors;
  VariableSet& q = sets.predictands;
  ensure_labels(p.record.var_labels, p.record.n_vars);
  ensure_coordinates(p);
  ensure_coordinates(q);
  CalibratedRun c;
  c.replay_flag = run.replay_flag[0];
  c.save_flag = run.save_flag[0];
  c.predictors = p.x.cview();
  c.first_year = p.record.first_year;
  c.n_years = p.record.n_years;
  c.nx = p.record.n_vars;
  c.predictor_coords = p.coords.cview();
  c.predictor_labels = p.record.var_labels;
  c.predictands = q.x.view();
  c.predictand_first_year = q.record.first_year;
  c.predictand_n_years = q.record.n_years;
  c.ny = q.record.n_vars;
  c.predictand_coords = q.coords.cview();
  // The raw copy is read only when the predictands were not lagged, so its years are theirs.
  c.raw_predictands = sets.raw_predictands.cview();
  c.raw_first_year = q.record.first_year;
  c.actual_predictands = sets.actual_predictands.view();
  c.predictand_prewhiten = q.prewhiten[0];
  c.ar_first_year = q.ar_first_year;
  c.ar_n_years = q.ar_n_years;
  c.predictand_ar_table = q.ar_table.cview();
  c.predictand_lag = q.lag_answer[0];
  c.common_first = cal.common.first;
  c.common_last = cal.common.last;
  c.cal_first = cal.period.first;
  c.cal_last = cal.period.last;
  c.n_cal = cal.n_cal;
  c.calibration = cal.matrix.view();
  c.cal_means = cal.means;
  c.cal_sds = cal.sds;
  c.combined_corr = cal.corr.view();
  return c;
}

}  // namespace

void tavik_main_program() {
  // The run's state lives for the whole run (large matrices on the heap, sized to the data).
  static RunStart run;
  static RunSets sets;
  static Calibration cal;
  static CalibratedRun calibrated;
  static ModelResults models;
  // Before any of the folder's tavik files is opened or emptied.
  hold_run_folder();
  start_of_run(run);
  read_variable_sets(sets, run);
  calibrate(sets, run, cal);
  calibrated = calibrated_run(run, sets, cal);
  regress_and_verify(calibrated, models);
  end_of_run(calibrated, models);
}

}  // namespace tavik
