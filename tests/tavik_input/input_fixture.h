// Test fixture for the series input: a fresh folder, a scripted console, the data file on
// unit 3, the listing on unit 6 and the answer log (new on unit 11, or old on unit 10).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tavik/input/variable_set.h"
#include "tavik/kernel/matrix.h"
#include "textio/io.h"

namespace tavik::test {

// How a routine under test ended.
struct Outcome {
  std::string console;
  bool stopped = false;  // a program stop
  std::string stop_text;
  textio::StopKind stop_kind = textio::StopKind::Done;  // Failed: the run ends with status 3
  bool fatal = false;  // a fatal I/O error
  std::string fatal_message;
};

// A line of the answer log or listing: `head` padded with blanks to column `col`, then `value`.
inline std::string at(std::string head, int col, const std::string& value) {
  head.resize(col - 1, ' ');
  return head + value;
}

// Answer-log `text` with the line that begins with `label` given `value` from column `col` (an
// edited log).
inline std::string with_logged(const std::string& text, const std::string& label, int col,
                               const std::string& value) {
  const std::size_t p = text.find("\n" + label);
  EXPECT_NE(p, std::string::npos) << label;
  const std::size_t end = text.find('\n', p + 1);
  return text.substr(0, p + 1) + at(label, col, value) + text.substr(end);
}

// Lines without their trailing blanks.
inline std::vector<std::string> rtrimmed(std::vector<std::string> lines) {
  for (auto& l : lines) l.erase(l.find_last_not_of(' ') + 1);
  return lines;
}

// What a readit call left: how it ended, the record, the series matrix and the coordinates.
struct SetResult {
  Outcome outcome;
  VariableSetRecord record;
  Matrix<float> x;
  Matrix<float> coords;
  std::vector<float> column(int j) const {
    std::vector<float> v;
    for (int i = 0; i < record.n_years; ++i) v.push_back(x(i, j));
    return v;
  }
  std::string label(int j) const { return std::string(record.var_labels[j].trimmed()); }
  bool has(const std::string& text) const {
    return outcome.console.find(text) != std::string::npos;
  }
};

class InputTest : public ::testing::Test {
 protected:
  static constexpr int kDataUnit = 3;

  void SetUp() override {
    old_cwd_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavik_input_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    textio::reset_units();
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(dir_);
  }

  static void write_file(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

  // Runs `body` with the console reading `input`. Interactive runs write the new log
  // "log.txt"; replay runs read the old log `old_log`. The listing goes to "listing.txt" and
  // the data file "data.txt" is open on unit 3. Every unit is closed afterwards.
  Outcome run(const std::string& input, bool replay, const std::function<void()>& body,
              const std::string& old_log = "log.txt") {
    std::istringstream in(input);
    std::ostringstream out;
    textio::set_console(in, out, false);
    Outcome o;
    try {
      textio::open(6, listing_name(replay), textio::OpenStatus::Unknown);
      if (replay)
        textio::open(10, old_log, textio::OpenStatus::Old);
      else
        textio::open(11, "log.txt", textio::OpenStatus::Unknown);
      textio::open(kDataUnit, "data.txt", textio::OpenStatus::Old);
      body();
      if (replay) {
        // The replay consumed the log exactly.
        textio::Text rest(80);
        log_left_over_ = textio::try_read(10, "(a)", rest).status != textio::IoStatus::End;
      }
    } catch (const textio::ProgramStop& s) {
      o.stopped = true;
      o.stop_text = s.text;
      o.stop_kind = s.kind;
    } catch (const textio::FatalIoError& e) {
      o.fatal = true;
      o.fatal_message = e.what();
    }
    textio::reset_units();
    // Back to the standard streams before `in` and `out` go away (this flushes `out`).
    textio::set_console(std::cin, std::cout, false);
    o.console = out.str();
    return o;
  }

  static std::string listing_name(bool replay) {
    return replay ? "listing_replay.txt" : "listing.txt";
  }

  std::filesystem::path dir_;
  std::filesystem::path old_cwd_;
  bool log_left_over_ = false;
};

}  // namespace tavik::test
