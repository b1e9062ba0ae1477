// lagit: lags and leads of a variable set, with the lag-mask dialogue and its answer-log lines.
#include "tavik/kernel/lagit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "tavik/driver/dialogue.h"
#include "textio/io.h"

namespace tavik {
namespace {

constexpr int kLagged = 5;  // positions 0..4 are t-5..t-1, 5 is t, 6..10 are t+1..t+5
constexpr std::size_t kPositionLabelLength = 8;
constexpr std::size_t kLabelLength = 80;  // a variable label
constexpr std::size_t kMaskLength = static_cast<std::size_t>(kLagPositions);

bool selected(char c) { return c != '0' && c != ' '; }

// The position label of mask position i: "lag t-k ", "lag t 0 " or "lag t+k ".
textio::Text position_label(int i) {
  textio::Text label(kPositionLabelLength, i < kLagged    ? "lag t-"
                                           : i == kLagged ? "lag t 0"
                                                          : "lag t+");
  if (i != kLagged) {
    const std::int32_t k = i < kLagged ? kLagged - i : i - kLagged;
    textio::write_buffer(std::span<char>(label.data() + 6, 1), "(i1)", k);
  }
  return label;
}

// The masks, asked on the console: the same-mask answer and one mask per variable (only the
// first when one mask serves all), each logged once read. Returns the same-mask answer.
textio::Text ask_masks(const Dialogue& dlg, std::vector<textio::Text>& lag_mask, int n_vars) {
  textio::Text same(1);
  if (n_vars == 1) {
    same = "Y";
  } else {
    const Question q{.prompt = "(1x,'Same lag mask for each series? Y/N',t45,'==> ',$)",
                     .replay = "(t38,a)",
                     .offers = kNone};
    same = dlg.ask_char(q).value;
  }
  dlg.log("(1x,'Same lag mask',t38,a)", same);
  const bool one_mask = is_yes(same);

  textio::write(textio::kConsole, "(/1x,'Enter the lag mask (h for help,',' / to exit):')");
  textio::write(textio::kConsole, "(10x,'54321012345'/10x,'-----0+++++')");
  const int n_masks = one_mask ? 1 : std::max(n_vars, 1);
  for (int v = 0; v < n_masks; ++v) {
    const std::int32_t number = v + 1;
    // "/" anywhere in the mask ends the run; in column 1 also after a mask too long to take.
    const Question q{.buffer = kMaskLength, .offers = kStop, .show = [number] {
                       textio::write(textio::kConsole, "(1x,'Var ',i3,' >',$)", number);
                     }};
    textio::Text mask = dlg.ask_text(q).value;
    for (std::size_t c = 0; c < kMaskLength; ++c) {
      if (mask[c] == '/') textio::stop(" ");
      if (mask[c] == ' ') mask[c] = '0';
    }
    lag_mask[v] = mask;
    if (v == 0) {
      dlg.heading("(10x,'Lag Mask:')");
      dlg.heading("(10x,'54321012345')");
      dlg.heading("(10x,'-----0+++++')");
    }
    dlg.mask_line(one_mask ? Dialogue::kAllVars : number, lag_mask[v]);
  }
  return same;
}

// The masks, read from the old answer log as they stand and echoed on the console.
textio::Text replay_masks(const Dialogue& dlg, std::vector<textio::Text>& lag_mask, int n_vars) {
  textio::Text same(1);
  dlg.replay_read("(t38,a)", same);
  textio::Text line(80);
  dlg.replay_read("(1x,a)", line);
  textio::write(textio::kConsole, "(/1x,a)", line);
  for (int i = 0; i < 2; ++i) {
    dlg.replay_read("(1x,a)", line);
    textio::write(textio::kConsole, "(1x,a)", line);
  }
  if (is_yes(same)) {
    dlg.mask_line(Dialogue::kAllVars, lag_mask[0]);
    textio::write(textio::kConsole, "(1x,'Var All',2x,11a1)", textio::chars(lag_mask[0]));
  } else {
    for (int v = 0; v < n_vars; ++v) {
      const std::int32_t number = v + 1;
      dlg.mask_line(number, lag_mask[v]);
      textio::write(textio::kConsole, "(1x,'Var ',i3,2x,11a1)", number, textio::chars(lag_mask[v]));
    }
  }
  return same;
}

}  // namespace

std::vector<int> lag_sources(std::span<const textio::Text> lag_mask, int n_vars) {
  std::vector<int> sources;
  for (int v = 0; v < n_vars && static_cast<std::size_t>(v) < lag_mask.size(); ++v)
    for (int i = 0; i < kLagPositions && static_cast<std::size_t>(i) < lag_mask[v].size(); ++i)
      if (selected(lag_mask[v][i])) sources.push_back(v);
  return sources;
}

void lagit(MatrixView<const float> input, Matrix<float>& output,
           std::vector<textio::Text>& lag_mask, int& n_vars, int& n_years, int& first_year,
           char orientation, int list_unit, int max_years, int max_vars, char replay_flag,
           Matrix<float>& coords, std::vector<textio::Text>& var_labels) {
  const bool by_rows = orientation == 'r';
  if (n_vars < 0 || n_years < 0) throw std::length_error("lagit: negative set dimensions");
  if (by_rows ? (input.ld() < n_vars || input.cols() < n_years)
              : (input.ld() < n_years || input.cols() < n_vars))
    throw std::length_error("lagit: set dimensions exceed the input matrix passed");
  // One mask of 11 positions per variable (at least one: variable 1's is always asked).
  const std::size_t n_masks = static_cast<std::size_t>(std::max(n_vars, 1));
  if (lag_mask.size() < n_masks) lag_mask.resize(n_masks, textio::Text(kMaskLength));
  for (auto& m : lag_mask)
    if (m.size() != kMaskLength) m = textio::Text(kMaskLength);

  // 1-2. Dialogue or replay.
  const Dialogue dlg(replay_flag);
  const textio::Text same =
      dlg.replay() ? replay_masks(dlg, lag_mask, n_vars) : ask_masks(dlg, lag_mask, n_vars);
  const bool one_mask = is_yes(same);

  // 3. Listing of the masks applied.
  textio::write(list_unit, "(/t10,'Lag mask applied to data:',t45,'54321012345')");
  textio::write(list_unit, "(t40,'Var',t45,'-----0+++++')");
  if (one_mask && n_vars >= 2) {
    textio::write(list_unit, "(t40,'All',t45,11a1)", textio::chars(lag_mask[0]));
    for (int v = 1; v < n_vars; ++v) lag_mask[v] = lag_mask[0];
  } else {
    for (int v = 0; v < n_vars; ++v)
      textio::write(list_unit, "(t40,i3,t45,11a1)", static_cast<std::int32_t>(v + 1),
                    textio::chars(lag_mask[v]));
  }

  // 4. Largest lag L and largest lead F over all variables; the count of new variables.
  int largest_lag = 0, largest_lead = 0;
  for (int v = 0; v < n_vars; ++v) {
    const textio::Text& m = lag_mask[v];
    for (int i = 0; i < kLagged; ++i)
      if (selected(m[i])) {
        largest_lag = std::max(largest_lag, kLagged - i);
        break;
      }
    for (int i = kLagPositions - 1; i > kLagged; --i)
      if (selected(m[i])) {
        largest_lead = std::max(largest_lead, i - kLagged);
        break;
      }
  }
  int n_new = 0;
  for (int v = 0; v < n_vars; ++v) {
    for (int i = 0; i < kLagPositions; ++i) n_new += selected(lag_mask[v][i]) ? 1 : 0;
    if (n_new > max_vars) {
      textio::write(textio::kConsole,
                    "(/4x,'*** Too many variables (',i5,') Only ',i5,' allowed ***'/)", n_new,
                    static_cast<std::int32_t>(max_vars));
      textio::stop_failed(" ");
    }
  }

  // 5. The period where every new variable has a value.
  const int new_n_years = n_years - largest_lag - largest_lead;
  if (new_n_years < 1 && n_new > 0) {
    const std::int32_t lag = largest_lag, lead = largest_lead, years = n_years;
    const char* fmt =
        "(/1x,'*** Lags and leads leave no years: ',i5,' years, largest lag ',i1,"
        "', largest lead ',i1,' ***')";
    textio::write(textio::kConsole, fmt, years, lag, lead);
    textio::write(list_unit, fmt, years, lag, lead);
    textio::stop_failed(" ");
  }

  // 6. The new variables, their coordinates and labels (sources copied first: a new variable
  // may take the place of a source not yet used).
  const std::vector<textio::Text> source_labels(
      var_labels.begin(), var_labels.begin() + std::min<std::ptrdiff_t>(var_labels.size(), n_vars));
  const int n_coord_cols = coords.cols();
  Matrix<float> source_coords(std::max(n_vars, 0), n_coord_cols);
  for (int v = 0; v < n_vars && v < coords.rows(); ++v)
    for (int c = 0; c < n_coord_cols; ++c) source_coords(v, c) = coords(v, c);
  if (coords.rows() < n_new) coords.resize(n_new, n_coord_cols);
  if (static_cast<int>(var_labels.size()) < n_new)
    var_labels.resize(n_new, textio::Text(kLabelLength));

  const int rows = std::max({max_years, new_n_years, 0});
  if (by_rows)
    output.resize(std::max(n_new, 0), rows);
  else
    output.resize(rows, std::max(n_new, 0));
  std::vector<textio::Text> labels;
  for (int i = 0; i < kLagPositions; ++i) labels.push_back(position_label(i));

  int k = 0;
  for (int v = 0; v < n_vars; ++v) {
    for (int i = 0; i < kLagPositions; ++i) {
      if (!selected(lag_mask[v][i])) continue;
      const int shift = largest_lag + (i - kLagged);  // input row of output row 0
      for (int r = 0; r < new_n_years; ++r) {
        if (by_rows)
          output(k, r) = input(v, r + shift);
        else
          output(r, k) = input(r + shift, v);
      }
      for (int c = 0; c < n_coord_cols; ++c) coords(k, c) = source_coords(v, c);
      textio::Text& label = var_labels[k];
      if (static_cast<std::size_t>(v) < source_labels.size()) label = source_labels[v];
      std::copy_n(labels[i].data(), std::min(kPositionLabelLength, label.size()), label.data());
      ++k;
    }
  }

  // 8. The new set.
  n_vars = n_new;
  first_year += largest_lag;
  n_years = new_n_years;
}

}  // namespace tavik
