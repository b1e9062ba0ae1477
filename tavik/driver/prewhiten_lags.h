// Prewhitening and lags of a variable set: the prewhitening question with its AR period,
// armodl, the lag question and lagit, with their intermediate files and reports.
#pragma once

#include "tavik/driver/read_sets.h"
#include "tavik/driver/start_run.h"

namespace tavik {

// Prewhitening question (and AR period); when the answer is Y or y the set is prewhitened by
// armodl over the AR period and, with the save flag, written to its "_wht" file.
void prewhiten_set(VariableSet& set, const SetRole& role, const RunStart& run);

// Lag question; when the answer is Y or y lagit asks or replays the lag masks and replaces the
// set by its lagged and led variables, written with the save flag to its "_lag" file.
void lag_set(VariableSet& set, const SetRole& role, const RunStart& run);

}  // namespace tavik
