// Test fixture for readit with data stored casewise: case lines, a whole set read through
// readit, and the interactive run replayed from its own answer log.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "input_fixture.h"
#include "tavik/input/readit.h"

namespace tavik::test {

// Value of variable v (from 0) in case c (from 1) of case_lines().
inline float case_value(int c, int v) { return static_cast<float>(c * 10 + v) + 0.5f; }

// n cases of `vars` values each, one line per case in "(f6.1)" fields.
inline std::string case_lines(int n, int vars) {
  std::string out;
  for (int c = 1; c <= n; ++c) {
    for (int v = 0; v < vars; ++v) {
      char field[16];
      std::snprintf(field, sizeof field, "%6.1f", case_value(c, v));
      out += field;
    }
    out += "\n";
  }
  return out;
}

// Variable v of cases first..first+n-1.
inline std::vector<float> case_values(int first, int n, int v) {
  std::vector<float> out;
  for (int c = first; c < first + n; ++c) out.push_back(case_value(c, v));
  return out;
}


class ReaditCasewise : public InputTest {
 protected:
  // Reads one set through readit; `r` brings the record's labels from before the call.
  SetResult read_set(const std::string& input, bool replay, SetResult r = {}, int max_years = 200,
                     int max_vars = 3301, const std::string& old_log = "log.txt") {
    Matrix<float> work;
    r.outcome = run(
        input, replay,
        [&] {
          readit(r.x, work, r.record, 'c', max_years, max_vars, kDataUnit, 6, replay ? 'Y' : 'N',
                 r.coords);
        },
        old_log);
    return r;
  }

  // The interactive run, then the replay of its log: the same record, values and labels, and
  // the log used up exactly.
  SetResult round_trip(const std::string& input) {
    SetResult a = read_set(input, false);
    EXPECT_FALSE(a.outcome.stopped) << a.outcome.console;
    EXPECT_FALSE(a.outcome.fatal) << a.outcome.fatal_message;
    SetResult b = read_set("", true);
    EXPECT_FALSE(b.outcome.stopped) << b.outcome.console;
    EXPECT_FALSE(b.outcome.fatal) << b.outcome.fatal_message;
    EXPECT_FALSE(log_left_over_);
    EXPECT_EQ(a.record.data_kind, b.record.data_kind);
    EXPECT_EQ(a.record.first_year, b.record.first_year);
    EXPECT_EQ(a.record.n_years, b.record.n_years);
    EXPECT_EQ(a.record.n_vars, b.record.n_vars);
    EXPECT_EQ(a.record.var_labels.size(), b.record.var_labels.size());
    for (std::size_t j = 0; j < a.record.var_labels.size() && j < b.record.var_labels.size(); ++j)
      EXPECT_EQ(a.label(static_cast<int>(j)), b.label(static_cast<int>(j)));
    for (int j = 0; j < a.record.n_vars && j < b.record.n_vars; ++j)
      EXPECT_EQ(a.column(j), b.column(j)) << "variable " << j;
    EXPECT_EQ(a.coords.rows(), b.coords.rows());
    for (int i = 0; i < a.coords.rows() && i < b.coords.rows(); ++i) {
      EXPECT_EQ(a.coords(i, 0), b.coords(i, 0));
      EXPECT_EQ(a.coords(i, 1), b.coords(i, 1));
    }
    // The replay shows no question.
    EXPECT_EQ(b.outcome.console.find("==>"), std::string::npos) << b.outcome.console;
    return a;
  }
};

}  // namespace tavik::test
