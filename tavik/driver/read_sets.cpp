// The two variable sets of a run: data files, readit, raw intermediate files, month labels,
// then prewhitening, lags and cross.
#include "tavik/driver/read_sets.h"

#include <algorithm>
#include <array>

#include "tavik/driver/dialogue.h"
#include "tavik/driver/prewhiten_lags.h"
#include "tavik/driver/tables.h"
#include "tavik/input/heads.h"
#include "tavik/input/readit.h"
#include "tavik/kernel/cross_moments.h"
#include "textio/io.h"

namespace tavik {

namespace {

using textio::Text;

// The data file question, repeated until a name opens on the set's data unit, the reason
// shown before it is asked again. Every name tried is an answer line of its own, so a replay
// tries the same names in the same order: a name that fails in a replay is followed by another
// name line when it failed in the run replayed too; otherwise it is the file that run read,
// and the replay must not go on to read another (the next log line as a file name): it stops,
// saying which file does not open.
void open_data_file(VariableSet& set, const SetRole& role, const Dialogue& dlg) {
  const Question q{.prompt = role.predictors
                                 ? "(/1x,'Enter your predictor file name',t45,'==> ',$)"
                                 : "(/1x,'Enter your predictand file name',t45,'==> ',$)",
                   .replay = "(t35,a)",
                   .buffer = 40,
                   .offers = kNone};
  for (;;) {
    set.file_name = dlg.ask_text(q).value;
    dlg.log("(1x,'File name:',t35,a)", set.file_name);
    if (role.predictors)
      dlg.echo("(/1x,'The predictor data:',2x,a)", set.file_name);
    else
      dlg.echo("(/1x,'The predictand data:',2x,a)", set.file_name);
    const textio::IoResult opened =
        textio::try_open(role.data_unit, set.file_name.trimmed(), textio::OpenStatus::Old);
    if (opened.ok()) break;
    if (dlg.replay() && !dlg.next_log_line_is(" File name:")) {
      const char* which = role.predictors ? "predictor" : "predictand";
      textio::write(textio::kConsole,
                    "(/1x,'*** The ',a,' data file of the answer log does not open: ',a,' ***')",
                    which, set.file_name.trimmed());
      dlg.list("(/t10,'*** The ',a,' data file of the answer log does not open: ',a,' ***')", which,
               set.file_name.trimmed());
      textio::stop_failed(" ");
    }
    say_not_opened(opened);
  }
  if (role.predictors)
    dlg.list("(/t10,'The predictor data file:',t45,a)", set.file_name);
  else
    dlg.list("(/t10,'The predictand data file:',t45,a)", set.file_name);
}

// cross over the set's whole period, with print option 0: the predictors are standardised in
// place, the predictands left as they are. Nothing reads its correlation matrix, so only the
// means and standard deviations are formed (and the listing's note on constant columns).
// The predictors are standardised whole, every value: cross's transformation would pass values
// at or below -99 by, but here they are a series' values like any other (an index of -150, a
// drought index in hundredths), and left raw among standardised values they would dominate
// every correlation and estimate of their predictor.
void cross_whole_set(VariableSet& set, const SetRole& role) {
  const int n_vars = std::max(set.record.n_vars, 0);
  std::vector<float> means(n_vars), sds(n_vars);
  cross_moments(set.x.view(), set.record.n_years, n_vars, means, sds, 0, kListUnit);
  if (role.predictors) standardise_columns(set.x.view(), set.record.n_years, n_vars, means, sds);
}

// The series matrix cut to the years and variables of the set: the readers and lagit make it
// as long as the set's year capacity, which only their checks need.
void fit_to_years(VariableSet& set) {
  const int rows = std::max(set.record.n_years, 1);
  const int cols = std::clamp(set.record.n_vars, 0, set.x.cols());
  if (set.x.rows() <= rows && set.x.cols() == cols) return;
  Matrix<float> fitted;
  fitted.resize_for_overwrite(rows, cols);
  for (int j = 0; j < cols; ++j) std::copy_n(set.x.view().col(j), rows, fitted.view().col(j));
  set.x = std::move(fitted);
}

}  // namespace

std::string data_kind_word(int data_kind) {
  static constexpr std::array<const char*, 5> kWords{"ring_widths", "tr_indices", "climate",
                                                     "series", "cases"};
  if (data_kind < 1 || data_kind > 5) return {};
  return kWords[data_kind - 1];
}

void read_variable_set(VariableSet& set, const SetRole& role, const RunStart& run) {
  const Dialogue dlg(run.replay_flag);
  open_data_file(set, role, dlg);

  Matrix<float> work;  // the readers' scratch matrix: nothing in it outlives the call
  readit(set.x, work, set.record, 'c', role.max_years, kMaxSetVars, role.data_unit, kListUnit,
         run.replay_flag[0], set.coords);
  fit_to_years(set);

  VariableSetRecord& r = set.record;
  if (is_yes(run.save_flag))
    write_year_by_column_table(std::string(role.prefix) + data_kind_word(r.data_kind) + ".txt",
                               TableTitle{}, YearField::Five, set.x.cview(), r.first_year,
                               r.n_years, r.n_vars);
  set.last_year = r.first_year + r.n_years - 1;
  if (r.data_kind == kMonthlyClimate) heads(r.var_labels, r.climate_blocks);
}

void read_variable_sets(RunSets& sets, const RunStart& run) {
  VariableSet& p = sets.predictors;
  read_variable_set(p, kPredictorRole, run);
  prewhiten_set(p, kPredictorRole, run);
  lag_set(p, kPredictorRole, run);
  fit_to_years(p);
  cross_whole_set(p, kPredictorRole);

  VariableSet& q = sets.predictands;
  read_variable_set(q, kPredictandRole, run);
  sets.raw_predictands = q.x;
  prewhiten_set(q, kPredictandRole, run);
  lag_set(q, kPredictandRole, run);
  fit_to_years(q);
  sets.actual_predictands = q.x;
  cross_whole_set(q, kPredictandRole);
}

}  // namespace tavik
