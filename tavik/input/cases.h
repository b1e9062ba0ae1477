// cases: the reader of data stored casewise (one line per case, i.e. per year, holding one
// value of every variable).
#pragma once

#include <vector>

#include "tavik/kernel/matrix.h"
#include "textio/text.h"

namespace tavik {

// Asks (or replays) the number of datasets (one), variables and cases, the beginning year and
// the read format of the file open on `data_unit`, reads every case (each line checked with a
// free-form probe first; the first unreadable line is the title, the second ends the run),
// then asks or replays the period to keep. On return columns 0..n_vars-1 of `x` (max_years
// rows) hold the variables for the years first_year..first_year+n_years-1; n_vars is 0 when
// the dataset does not cover a typed period. The title becomes label 0 of `var_labels`; the
// other labels keep what they held. `work` is scratch (resized to the cases read). "H" at
// three of the questions runs the preview `snoop`. A blank field where a value stands ends the
// run with a message naming the file, its line and the variable. Only the column layout
// (orientation "c" or "C") is built. Returns the number of variables of the dataset read, each
// of which a coordinates file holds one point for.
int cases(Matrix<float>& x, Matrix<float>& work, int& n_years, int& n_vars, int& first_year,
           std::vector<textio::Text>& var_labels, char orientation, int data_unit, int list_unit,
          int max_years, int max_vars, char replay_flag);

}  // namespace tavik
