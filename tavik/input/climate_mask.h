// The climate mask: which months of a monthly climate dataset become climate variables, how
// months are combined into seasons, and which calendar year each value is labelled with.
#pragma once

#include <string_view>

#include "tavik/driver/dialogue.h"
#include "textio/text.h"

namespace tavik {

// Month positions of a mask: a dendroclimatic year of up to five calendar years.
inline constexpr int kMaskLength = 60;
// The month letters of the 60 positions.
inline constexpr std::string_view kMonthRuler =
    "JFMAMJJASONDJFMAMJJASONDJFMAMJJASONDJFMAMJJASONDJFMAMJJASOND";
// A monthly value at or below this is missing (the 4-byte real nearest to -99.9).
inline constexpr float kMissingClimate = -99.9f;
inline bool is_missing_climate(float x) { return x <= kMissingClimate; }

// A mask with the properties its scan finds.
struct ClimateMask {
  textio::Text flags{kMaskLength};
  int length = 0;          // positions before the first blank
  int first_position = 0;  // 1-based position of the first selected month; 0 when none
  bool seasons = false;    // a "2" or "3" among the first `length` flags
  int n_variables = 0;     // climate variables the mask makes per year

  // Calendar years the mask covers (length / 12 rounded up).
  int span() const { return (length + 11) / 12; }
  bool selects_a_month() const { return first_position > 0; }
};

// Scans `flags` (60 characters): the length, first selected position, mode and the number of
// variables per year.
ClimateMask scan_mask(const textio::Text& flags);

// The output years of a dataset of `n_monthly` years of monthly values from `first_data_year`:
// labelled with the last calendar year the mask spans when the first selected month lies in
// the mask's first calendar year, otherwise with the first.
struct MaskYears {
  int first_year = 0;
  int n_years = 0;  // n_monthly - (span - 1); 0 or less when the data are shorter than the mask
};
MaskYears mask_years(const ClimateMask& mask, int first_data_year, int n_monthly);

// The climate variables of one output year: `months` holds the monthly values from January of
// the output year's first calendar year on (at least mask.length values); `out` gets
// mask.n_variables values. A variable with a missing month is that (first) missing value.
void mask_year(const ClimateMask& mask, const float* months, float* out);

// The mask question (console, answer log, listing, replay) and its checks. `max_variables` is
// shown as the maximum per dataset. "/" ends the run; "h" shows the help pages; a mask with no
// month selected ends the run with a message.
ClimateMask ask_mask(const Dialogue& dlg, int list_unit, int max_variables);

// The five help pages of the mask question, with a "More help?" question between pages.
void help();

}  // namespace tavik
