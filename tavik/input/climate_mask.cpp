// The climate mask: its question, its scan, the year labels it gives a dataset and the
// climate variables it makes from one year of monthly values.
#include "tavik/input/climate_mask.h"

#include "textio/io.h"

namespace tavik {
namespace {

using textio::kConsole;
using textio::Text;

bool closes_season(char flag) { return flag != '0' && flag != '1'; }

}  // namespace

ClimateMask scan_mask(const Text& flags) {
  ClimateMask m;
  m.flags = flags.view();
  for (int p = 0; p < kMaskLength; ++p) {
    const char c = m.flags[p];
    if (c == '2' || c == '3') m.seasons = true;
    if (c == ' ') break;
    ++m.length;
    if (c != '0' && m.first_position == 0) m.first_position = p + 1;
  }
  for (int p = 0; p < m.length; ++p) {
    const char c = m.flags[p];
    if (m.seasons ? closes_season(c) : c != '0') ++m.n_variables;
  }
  return m;
}

MaskYears mask_years(const ClimateMask& mask, int first_data_year, int n_monthly) {
  const int s = mask.span() - 1;
  MaskYears y;
  y.n_years = n_monthly - s;
  y.first_year = mask.first_position <= 12 ? first_data_year + s : first_data_year;
  return y;
}

// One pass over the mask positions of a year. A season sums its present months; a missing
// month makes the whole variable missing, with the first missing value as its value.
void mask_year(const ClimateMask& mask, const float* months, float* out) {
  int n_out = 0;
  float sum = 0.0f;
  int n_months = 0;
  bool missing = false;
  float missing_value = 0.0f;
  auto close = [&](float value) {
    out[n_out++] = missing ? missing_value : value;
    sum = 0.0f;
    n_months = 0;
    missing = false;
  };
  for (int p = 0; p < mask.length; ++p) {
    const char flag = mask.flags[p];
    if (flag == '0') continue;
    const float x = months[p];
    if (!mask.seasons) {
      // Single months: every selected position is a variable of its own.
      out[n_out++] = x;
      continue;
    }
    const bool adds = flag == '1' || flag == '2' || flag == '3';
    if (adds) {
      if (is_missing_climate(x)) {
        if (!missing) missing_value = x;
        missing = true;
      } else {
        sum += x;
        ++n_months;
      }
    }
    if (flag == '2') {
      close(sum);
    } else if (flag == '3') {
      close(n_months > 0 ? sum / static_cast<float>(n_months) : sum);
    } else if (flag != '1') {
      // Any other character closes the season with the sum so far, its own month not added.
      close(sum);
    }
  }
  // A season still open at the end of the mask is dropped.
}

ClimateMask ask_mask(const Dialogue& dlg, int list_unit, int max_variables) {
  const Question q{.replay = "(1x,60a1)",
                   .buffer = kMaskLength,
                   .offers = kStop | kHelp,
                   .help = [] { help(); },
                   .show = [max_variables] {
                     textio::write(
                         kConsole,
                         "(/1x,'The maximum number of climate variables per dataset is ',i5)",
                         max_variables);
                     textio::write(kConsole,
                                   "(/1x,'Enter the climate mask (h for help, / to exit):')");
                     textio::write(kConsole, "(/1x,a/'>',$)", kMonthRuler);
                   }};
  Text flags(kMaskLength);
  if (dlg.replay()) {
    // The heading and the ruler are copied from the log into the listing.
    Text line(kMaskLength + 20);
    for (int k = 0; k < 2; ++k) {
      dlg.replay_read("(1x,a)", line);
      textio::write(list_unit, "(t10,a)", line.trimmed());
    }
    dlg.replay_read_fitting(q.replay, textio::chars(flags, 1));
  } else {
    flags = dlg.ask_text(q).value.view();
    textio::write(list_unit, "(t10,'Climate mask:')");
    textio::write(list_unit, "(t10,a)", kMonthRuler);
    dlg.heading("(1x,'Climate mask:')");
    dlg.heading("(1x,a)", kMonthRuler);
    dlg.log("(1x,60a1)", textio::chars(flags, 1));
  }
  textio::write(list_unit, "(t10,60a1)", textio::chars(flags, 1));

  ClimateMask mask = scan_mask(flags);
  if (!mask.selects_a_month()) {
    textio::write(kConsole, "(/t5,'*** Bad mask! no months selected! ***')");
    textio::stop_failed(" ");
  }
  return mask;
}

}  // namespace tavik
