// Prewhitening and lags of a variable set: questions, armodl, lagit, intermediate files, reports.
#include "tavik/driver/prewhiten_lags.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tavik/driver/dialogue.h"
#include "tavik/driver/tables.h"
#include "tavik/kernel/ar_models.h"
#include "tavik/kernel/lagit.h"
#include "textio/io.h"

namespace tavik {

namespace {

using textio::kConsole;
using textio::Text;

// The prewhitening question and, for a yes, the AR period. Interactive: the AR years lie in
// the set's years and the last year comes after the first ("B" at the first year returns to
// the prewhitening question, at the last year to the first year). Replay: as logged, unchecked.
// The answer line and the two year lines are written together once the period is accepted.
void ask_prewhitening(VariableSet& set, const SetRole& role, const Dialogue& dlg) {
  const Question answer_q{.prompt = role.predictors
                                        ? "(/1x,'Prewhiten the predictors? Y/N',t45,'==> ',$)"
                                        : "(/1x,'Prewhiten the predictands? Y/N',t45,'==> ',$)",
                          .replay = "(t38,a)"};
  const Question first_q{.before =
                             "(1x,'Enter the time period used for estimating ',"
                             "'the autoregression:')",
                         .prompt = "(t5,'First year',t45,'==> ',$)",
                         .replay = "(t35,i4)",
                         .buffer = 4,
                         .offers = kStop | kBack};
  const Question last_q{.prompt = "(t5,'Last year',t45,'==> ',$)",
                        .replay = "(t35,i4)",
                        .buffer = 4,
                        .offers = kStop | kBack};
  const auto in_set = [&](std::int32_t y) {
    return y >= set.record.first_year && y <= set.last_year;
  };

  LogGroup group(dlg);
  for (bool asked = false; !asked;) {
    set.prewhiten = dlg.ask_char(answer_q).value;
    if (!dlg.replay() && set.prewhiten.is_blank()) set.prewhiten = "N";
    group.line(0,
               role.predictors ? "(1x,'Prewhiten predictors:',t38,a)"
                               : "(1x,'Prewhiten predictands:',t38,a)",
               set.prewhiten);
    if (!is_yes(set.prewhiten)) break;
    for (;;) {
      const Answer<std::int32_t> first = dlg.ask_int(first_q, "(i4)", in_set);
      if (first.back()) break;  // to the prewhitening question
      const Answer<std::int32_t> last = dlg.ask_int(last_q, "(i4)", in_set);
      if (last.back()) continue;  // to the first year
      if (!dlg.replay() && last.value <= first.value) continue;
      set.ar_first_year = first.value;
      set.ar_last_year = last.value;
      asked = true;
      break;
    }
  }
  if (is_yes(set.prewhiten)) {
    group.line(1, "(1x,'First year for ar modeling:',t35,i4)", set.ar_first_year);
    group.line(2, "(1x,'Last year for ar modeling:',t35,i4)", set.ar_last_year);
  }
  group.commit();
}

// The AR table of a prewhitened set after its lags: every lagged or led variable takes the
// AR model of the variable it was made from, so that the reddening at the end of the run
// puts back that variable's persistence.
Matrix<float> ar_table_of_lags(const Matrix<float>& table, const std::vector<Text>& lag_mask,
                               int n_read) {
  const std::vector<int> sources = lag_sources(lag_mask, n_read);
  Matrix<float> lagged(kArTableRows, static_cast<int>(sources.size()));
  for (std::size_t k = 0; k < sources.size(); ++k)
    std::copy_n(table.cview().col(sources[k]), kArTableRows,
                lagged.view().col(static_cast<int>(k)));
  return lagged;
}

}  // namespace

void prewhiten_set(VariableSet& set, const SetRole& role, const RunStart& run) {
  const Dialogue dlg(run.replay_flag);
  ask_prewhitening(set, role, dlg);
  if (!is_yes(set.prewhiten)) return;

  VariableSetRecord& r = set.record;
  set.ar_n_years = set.ar_last_year - set.ar_first_year + 1;
  if (role.predictors) {
    textio::write(kConsole,
                  "(/1x,'Autoregressive modeling of predictors:  See output for details')");
    dlg.list("(/t10,'Autoregressive modeling of predictors:'/)");
  } else {
    textio::write(kConsole,
                  "(/1x,'Autoregressive modeling of predictands:  See output for details')");
    dlg.list("(/t10,'Autoregressive modeling of predictands:'/)");
  }
  dlg.list("(t10,'Time period used to estimate ','autoregression: ',i4,' - ',i4/)",
           set.ar_first_year, set.ar_last_year);

  // armodl's work columns: a series with its backcasts (n + order values) and the AR period
  // (which armodl refuses when it does not lie inside the series).
  const int n_years = std::max(r.n_years, 0);
  std::vector<float> work1(static_cast<std::size_t>(n_years + kArMaxOrder));
  std::vector<float> work2(static_cast<std::size_t>(n_years));
  std::vector<float> work3(kArMaxOrder);
  set.ar_table.resize(kArTableRows, std::max(r.n_vars, 0));
  armodl(set.x.view(), set.ar_table.view(), r.n_years, r.n_vars, r.first_year, set.ar_n_years,
         set.ar_first_year, work1, work2, work3, kListUnit, role.max_years, kArMaxOrder);

  if (is_yes(run.save_flag))
    write_year_by_column_table(
        std::string(role.prefix) + data_kind_word(r.data_kind) + "_wht.txt",
        TableTitle{role.predictors ? kPrewhitenedPredictorsTitle : kPrewhitenedPredictandsTitle,
                   {set.ar_first_year, set.ar_last_year}},
        YearField::BlankAndFour, set.x.cview(), r.first_year, r.n_years, r.n_vars);
}

void lag_set(VariableSet& set, const SetRole& role, const RunStart& run) {
  const Dialogue dlg(run.replay_flag);
  const Question q{.prompt = role.predictors
                                 ? "(/1x,'Lag or lead the predictor data? Y/N',t45,'==> ',$)"
                                 : "(/1x,'Lag or lead the predictand data? Y/N',t45,'==> ',$)",
                   .replay = "(t38,a)"};
  set.lag_answer = dlg.ask_char(q).value;
  if (!dlg.replay() && set.lag_answer.is_blank()) set.lag_answer = "n";
  dlg.log(role.predictors ? "(1x,'Lead or lag predictors',t38,a)"
                          : "(1x,'Lead or lag predictands',t38,a)",
          set.lag_answer);
  if (!is_yes(set.lag_answer)) return;

  if (role.predictors)
    dlg.echo("(/1x,'Lag masks for the predictors:')");
  else
    dlg.echo("(/1x,'Lag masks for the predictands:')");

  // lagit reads the set from a copy and writes the new variables into the set's own matrix.
  VariableSetRecord& r = set.record;
  const Matrix<float> copy = set.x;
  const int n_read = r.n_vars;
  lagit(copy.cview(), set.x, set.lag_mask, r.n_vars, r.n_years, r.first_year, 'c', kListUnit,
        role.max_years, kMaxSetVars, run.replay_flag[0], set.coords, r.var_labels);
  if (is_yes(set.prewhiten)) set.ar_table = ar_table_of_lags(set.ar_table, set.lag_mask, n_read);

  if (is_yes(run.save_flag))
    write_year_by_column_table(std::string(role.prefix) + data_kind_word(r.data_kind) + "_lag.txt",
                               TableTitle{}, YearField::BlankAndFour, set.x.cview(), r.first_year,
                               r.n_years, r.n_vars);
  set.last_year = r.first_year + r.n_years - 1;

  textio::write(kConsole, "(/1x,'Total number of new variables created: ',i5)", r.n_vars);
  dlg.list("(/t10,'Total number of new variables created: ',i5)", r.n_vars);
  if (role.predictors) {
    textio::write(kConsole, "(1x,'First year: ',i4,5x,'Last year: ',i4,5x,'N years: ',i5)",
                  r.first_year, set.last_year, r.n_years);
    dlg.list("(t10,'First year: ',i4,5x,'Last year: ',i4,5x,'N years: ',i5)", r.first_year,
             set.last_year, r.n_years);
  } else {
    textio::write(kConsole, "(1x,'First year: ',i4,5x,'Last year: ',i4,5x,'N years: ',i3)",
                  r.first_year, set.last_year, r.n_years);
    dlg.list("(t10,'First year: ',i4,5x,'Last year: ',i4,5x,'N years: ',i3)", r.first_year,
             set.last_year, r.n_years);
  }
}

}  // namespace tavik
