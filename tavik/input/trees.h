// trees: the reader of tree-ring variable sets (ring widths, data kind 1, and tree-ring
// indices, data kind 2) in the decade or compact format.
#pragma once

#include <vector>

#include "tavik/kernel/matrix.h"
#include "textio/text.h"

namespace tavik {

// Name and unit of the tree coordinates file written with header coordinates.
inline constexpr const char* kTreeCoordsFile = "tavikOSX_tree_coords.txt";
inline constexpr int kTreeCoordsUnit = 18;

// Reads every series of the file open on `data_unit` (one variable per series), asks or
// replays the common period and keeps the series that cover it, packed to the left: on return
// columns 0..n_vars-1 of `x` (resized to max_years rows) hold the kept series for the years
// first_year..first_year+n_years-1, each with its label (ID, a blank, 71 characters of its
// title line) and its row of `coords` (longitude, latitude; at least max_vars rows). With
// coordinate source option "1" or "2" the coordinates come from each series' title line and
// are written to the tree coordinates file; a header value that is not usable or a latitude
// outside -90..90 ends the run. `data_kind` is 1 (ring widths) or 2 (indices). Only the
// column layout (orientation "c" or "C") is built. Returns the number of series read, each of
// which a coordinates file holds one point for.
int trees(Matrix<float>& x, int& n_years, int& n_vars, int& first_year,
           std::vector<textio::Text>& var_labels, int data_kind, char orientation, int data_unit,
           int list_unit, int max_years, int max_vars, char replay_flag, MatrixView<float> coords,
           char coord_option);

}  // namespace tavik
