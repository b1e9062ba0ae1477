// lagit: lags and leads of a variable set: the lag masks (asked or replayed), then one new
// variable per selected position of every variable, over the period where all have values.
#pragma once

#include <span>
#include <vector>

#include "tavik/kernel/matrix.h"
#include "textio/text.h"

namespace tavik {

// A lag mask: 11 one-character positions t-5 .. t-1, t, t+1 .. t+5 (legend "54321012345"
// above "-----0+++++"). A position is selected unless it holds "0" or a blank.
inline constexpr int kLagPositions = 11;

// Asks the lag masks (interactive) or reads them from the old answer log (replay_flag "Y" or
// "y"), lists them on `list_unit` and replaces the variable set by its lagged and led
// variables.
//
// In: `input` holds the set before lags (orientation "c": variable v in column v, year rows;
// "r": variable v in row v), n_vars variables of n_years years from first_year.
// Out: `output` is resized to max_years rows (orientation "r": max_years columns) and one
// column (row) per new variable; for every variable in order, for every position it selects
// from the largest lag to the largest lead, one new variable: the variable shifted by that
// many years. n_vars becomes the number of new variables, first_year moves by the largest lag
// L, n_years shrinks by L + the largest lead F. `coords` (one row per variable) and
// `var_labels` take the new variables' coordinates (those of their source) and labels (the
// source's label with characters 1-8 replaced by "lag t-k ", "lag t 0 " or "lag t+k ").
// `lag_mask` holds one 11-character mask per variable (grown to n_vars when shorter).
//
// Ends the run: "/" in a typed mask (blank stop text); more than max_vars new variables
// ("*** Too many variables (...) Only ... allowed ***"); lags and leads that leave no year.
void lagit(MatrixView<const float> input, Matrix<float>& output,
           std::vector<textio::Text>& lag_mask, int& n_vars, int& n_years, int& first_year,
           char orientation, int list_unit, int max_years, int max_vars, char replay_flag,
           Matrix<float>& coords, std::vector<textio::Text>& var_labels);

// The variable each new variable of lagit was made from (0-based), in lagit's order: for
// every variable v = 0..n_vars-1, one entry v per position that lag_mask[v] selects.
std::vector<int> lag_sources(std::span<const textio::Text> lag_mask, int n_vars);

}  // namespace tavik
