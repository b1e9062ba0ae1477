// screen's settings and the dialogue that asks (or replays) them once per call.
#pragma once

#include "tavik/driver/dialogue.h"

namespace tavik {

// The settings of one call of screen.
struct ScreenSettings {
  float level = 0.0f;            // screening significance level
  int tails = 2;                 // number of tails; anything but 1 acts as two tails
  char sign = ' ';               // required sign of the correlation ("+" or "-"), one tail
  int eigen_criterion = 0;       // 0 first m, 1 eigenvalue-1, 2 cumulative percent, 3 PVP, 4 all
  int m = 0;                     // eigenvector count (criterion 0)
  float percent = 0.0f;          // cumulative percent (criterion 2)
  char criterion = ' ';          // regression model selection criterion "1".."4"
  float t_cutoff = 2.0f;         // t-statistic cutoff
  float p_cutoff = 0.05f;        // probability cutoff
  char output_length = 'S';      // "L" or "l": the calibration estimates are listed
};

// Asks the ten questions of screen in an interactive run, or reads their values from the
// old answer log in a replay, writes their answer lines (interactive only) and their listing
// lines (both modes). nx bounds the eigenvector count. "/" ends the run (blank stop text).
ScreenSettings screen_dialogue(const Dialogue& dlg, int nx, int list_unit);

}  // namespace tavik
