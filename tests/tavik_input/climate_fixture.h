// Test fixture for the monthly climate reader: data files of climate datasets, readit runs in
// both modes and the interactive-then-replay round trip.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "tavik/input/readit.h"

namespace tavik::test {

// A monthly value of dataset d (from 1), year y, month m (1 to 12): whole numbers, so that
// "f5.1" fields read them exactly.
inline float climate_value(int d, int y, int m) {
  return static_cast<float>(100 * d + (y % 7) * 12 + m);
}

// One data line: the year in "i4" (or right-justified in "i5" when `five` is true) and twelve
// values in "f5.1".
inline std::string climate_line(int year, const std::vector<float>& v, bool five = false) {
  char buf[32];
  std::snprintf(buf, sizeof buf, five ? "%5d" : "%4d", year);
  std::string line = buf;
  for (float x : v) {
    std::snprintf(buf, sizeof buf, "%5.1f", x);
    line += buf;
  }
  return line + "\n";
}

// A dataset: its header line, then years first..last of climate_value(d, ...).
inline std::string climate_dataset(const std::string& header, int d, int first, int last) {
  std::string out = header + "\n";
  for (int y = first; y <= last; ++y) {
    std::vector<float> v;
    for (int m = 1; m <= 12; ++m) v.push_back(climate_value(d, y, m));
    out += climate_line(y, v);
  }
  return out;
}

using ClimateSet = SetResult;

class ClimateTest : public InputTest {
 protected:
  ClimateSet read_set(const std::string& input, bool replay, int max_years = 200,
                      int max_vars = 3301, const std::string& old_log = "log.txt") {
    ClimateSet r;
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

  // The interactive run, then the replay of its log: the same record, values, labels and
  // coordinates, and the log used up exactly.
  // The listings of the two runs are compared too unless the coordinate source differs in
  // its replay listing lines (the header layouts).
  ClimateSet round_trip(const std::string& input, int max_vars = 3301, bool same_listing = true) {
    ClimateSet a = read_set(input, false, 200, max_vars);
    EXPECT_FALSE(a.outcome.stopped) << a.outcome.console;
    EXPECT_FALSE(a.outcome.fatal) << a.outcome.fatal_message;
    ClimateSet b = read_set("", true, 200, max_vars);
    EXPECT_FALSE(b.outcome.stopped) << b.outcome.console;
    EXPECT_FALSE(b.outcome.fatal) << b.outcome.fatal_message;
    EXPECT_FALSE(log_left_over_);
    EXPECT_EQ(a.record.data_kind, b.record.data_kind);
    EXPECT_EQ(a.record.first_year, b.record.first_year);
    EXPECT_EQ(a.record.n_years, b.record.n_years);
    EXPECT_EQ(a.record.n_vars, b.record.n_vars);
    EXPECT_EQ(a.record.n_climate_datasets, b.record.n_climate_datasets);
    EXPECT_EQ(a.record.first_mask_position, b.record.first_mask_position);
    for (int j = 0; j < a.record.n_vars && j < b.record.n_vars; ++j) {
      EXPECT_EQ(a.column(j), b.column(j)) << "variable " << j;
      EXPECT_EQ(a.label(j), b.label(j));
    }
    for (int j = 0; j < a.record.n_vars && j < b.record.n_vars; ++j) {
      EXPECT_EQ(a.coords(j, 0), b.coords(j, 0));
      EXPECT_EQ(a.coords(j, 1), b.coords(j, 1));
    }
    if (same_listing) {
      EXPECT_EQ(read_file(listing_name(false)), read_file(listing_name(true)));
    }
    return a;
  }

  // Reads a set from `input` (interactive) and expects the run to end early (exit status 3)
  // with `message` from column 2 of console lines and from column 10 of listing lines (each
  // line of a message of several).
  void expect_read_refused(const std::string& input, const std::string& message) {
    const ClimateSet r = read_set(input, false);
    EXPECT_TRUE(r.outcome.stopped);
    EXPECT_EQ(r.outcome.stop_kind, textio::StopKind::Failed);
    const auto indented = [&message](const std::string& indent) {
      std::string out;
      for (std::size_t i = 0; i < message.size(); ++i)
        out += message[i] == '\n' && i + 1 < message.size() ? "\n" + indent
                                                              : std::string(1, message[i]);
      return "\n" + indent + out;
    };
    EXPECT_NE(r.outcome.console.find(indented(" ")), std::string::npos) << r.outcome.console;
    EXPECT_NE(read_file("listing.txt").find(indented("         ")), std::string::npos)
        << read_file("listing.txt");
  }

  // Replays the log of the last interactive run edited so that the line that begins with
  // `label` holds `value` from column `col`: the replay ends (exit status 3) with `message` on
  // the console (from column 5) and in the listing (from column 10).
  void expect_edited_log_ends_replay(const std::string& label, int col, const std::string& value,
                                     const std::string& message) {
    write_file("edited.txt", with_logged(read_file("log.txt"), label, col, value));
    const ClimateSet r = read_set("", true, 200, 3301, "edited.txt");
    EXPECT_TRUE(r.outcome.stopped);
    EXPECT_EQ(r.outcome.stop_kind, textio::StopKind::Failed);
    EXPECT_NE(r.outcome.console.find("    " + message), std::string::npos) << r.outcome.console;
    EXPECT_NE(read_file(listing_name(true)).find("         " + message), std::string::npos);
  }
};

}  // namespace tavik::test
