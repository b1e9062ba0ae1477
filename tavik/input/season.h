// season: reads the monthly climate datasets of a data file, turns them into climate variables
// under the climate mask, and keeps the datasets that cover the common interval.
#pragma once

#include <vector>

#include "tavik/kernel/matrix.h"
#include "textio/text.h"

namespace tavik {

// The climate work array: a dataset holds at most this many years...
inline constexpr int kClimateRows = 200;
// ...and the datasets asked share this many variable slots.
inline constexpr int kClimateSlots = 60000;
// Datasets a file may be asked for (each keeps at least 12 slots).
inline constexpr int kMaxClimateDatasets = 5000;

// One dataset's climate variables: its block of the climate work array, sized to the data.
struct ClimateDataset {
  textio::Text label{80};  // the first header line
  float longitude = 0.0f;
  float latitude = 0.0f;
  int first_year = 0;
  int n_years = 0;  // output years; 0 when the data are shorter than the mask
  int n_vars = 0;
  int first_mask_position = 0;  // of the mask the dataset was read with
  std::vector<float> block;  // n_years rows x n_vars columns, column-major

  int last_year() const { return first_year + n_years - 1; }
  float at(int row, int var) const { return block[static_cast<std::size_t>(var) * n_years + row]; }
};

// The kept datasets, cut to the common interval.
struct SeasonResult {
  std::vector<ClimateDataset> kept;
  int n_read = 0;  // the datasets read, kept or not
  int first_year = 0;
  int n_years = 0;
  int n_vars = 0;  // the total of the kept datasets' variables
  int first_mask_position = 0;
};

// Asks (or replays) the formats and masks, reads up to `n_asked` datasets from `data_unit`,
// asks the common interval and keeps the datasets that cover it. Each kept dataset j (from 0)
// gets label j of `var_labels` and its point (longitude, latitude): from its header line when
// `coord_option` names a header layout, otherwise row k of `coords` for the k-th dataset of
// the file (read only). Ends the run when no dataset is kept or a limit is passed (more than
// kClimateRows years in a dataset, more variables than fit a dataset's slots or `max_vars`),
// when a data line's year lies beyond the years tavik writes (kFirstWrittenYear to
// kLastWrittenYear) or does not follow the line before it, and when a line whose values do not
// read is a data line: one of the year that follows, or one in front of a dataset's first data
// line that has the shape of the line of the year before (data_line_shape). A blank monthly
// field (or one past the line's end) is missing.
SeasonResult season(std::vector<textio::Text>& var_labels, int data_unit, int list_unit,
                    int slots_per_dataset, int n_asked, char replay_flag,
                    MatrixView<const float> coords, char coord_option, int max_vars);

}  // namespace tavik
