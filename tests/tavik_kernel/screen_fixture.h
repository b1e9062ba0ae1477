// A predictor and predictand set prepared as the main program prepares it for screen, and a
// run of screen in a fresh folder with a scripted console, the listing and the answer logs.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tavik/kernel/cross.h"
#include "tavik/kernel/screen.h"
#include "textio/io.h"

namespace screen_test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Column `col` of a line: `head` padded with blanks to column `col`, then `value`.
inline std::string at(std::string head, int col, const std::string& value) {
  head.resize(col - 1, ' ');
  return head + value;
}

// A variable set pair with the driver's arrays, sized to the data.
struct ScreenCase {
  int nx, ny, n_years, first_year, n_cal, cal_first, pd_first;
  tavik::Matrix<float> predictors, predictands, combined, coords;
  std::vector<textio::Text> labels;
  // screen's work and result arrays
  tavik::Matrix<float> calibration, submatrix, work, recon, corr_work, corr_beta;
  tavik::Matrix<std::int32_t> lists;
  std::vector<float> eigenvalues, scratch, means, sds;
  std::vector<std::int32_t> order, model_list, model_list_copy;
  char save = 'N';

  ScreenCase(int nx_, int ny_, int years, int first, int cal_years, int cal_first_year,
             int pd_years, int pd_first_year)
      : nx(nx_), ny(ny_), n_years(years), first_year(first), n_cal(cal_years),
        cal_first(cal_first_year), pd_first(pd_first_year), predictors(years, nx_),
        predictands(pd_years, ny_), coords(nx_, 2), labels(nx_, textio::Text(80)) {
    for (int j = 0; j < nx; ++j) {
      coords(j, 0) = -110.5f + j;
      coords(j, 1) = 35.25f + 0.5f * j;
      labels[j] = "site " + std::to_string(j + 1) + " chronology with a long label text";
    }
  }

  // As the main program does: the calibration matrix (predictors, then predictands) gives
  // the combined correlation matrix and the calibration moments, which standardise the
  // predictors over all their years.
  void prepare() {
    const int m = nx + ny;
    tavik::Matrix<float> cal(n_cal, m);
    const int off = cal_first - first_year, off_y = cal_first - pd_first;
    for (int r = 0; r < n_cal; ++r) {
      for (int j = 0; j < nx; ++j) cal(r, j) = predictors(off + r, j);
      for (int i = 0; i < ny; ++i) cal(r, nx + i) = predictands(off_y + r, i);
    }
    combined.resize(m, m);
    std::vector<float> mean(m), sd(m);
    tavik::cross(cal, n_cal, m, mean, sd, combined, 2, 0, 6, tavik::ZeroSdNote::Silent);
    for (int j = 0; j < nx; ++j)
      for (int t = 0; t < n_years; ++t)
        predictors(t, j) = (predictors(t, j) - mean[j]) / sd[j];
    const int k_max = std::max(1, std::min(nx, n_cal));
    const int cols = std::max(3, k_max + 1);
    calibration.resize(n_cal, cols);
    submatrix.resize(nx, nx);
    work.resize(n_years, nx);
    recon.resize(n_years, ny);
    corr_work.resize(cols, cols);
    corr_beta.resize(nx, 3);
    lists.resize(nx, ny);
    eigenvalues.assign(nx, 0.0f);
    scratch.assign(nx, 0.0f);
    means.assign(cols, 0.0f);
    sds.assign(cols, 0.0f);
    order.assign(k_max, 0);
    model_list.assign(ny, -1);
    model_list_copy.assign(ny, -1);
  }

  tavik::ScreenArrays arrays(char replay_flag) {
    tavik::ScreenArrays a;
    a.predictors = predictors.cview();
    a.n_years = n_years;
    a.first_year = first_year;
    a.predictands = predictands.cview();
    a.predictand_first_year = pd_first;
    a.calibration = calibration;
    a.n_cal = n_cal;
    a.cal_first_year = cal_first;
    a.combined_corr = combined.cview();
    a.nx = nx;
    a.ny = ny;
    a.submatrix = submatrix;
    a.eigenvalues = eigenvalues;
    a.work = work;
    a.reconstruction = recon;
    a.scratch = scratch;
    a.model_order = order;
    a.screened_lists = lists;
    a.model_list = model_list;
    a.cal_means = means;
    a.cal_sds = sds;
    a.corr_work = corr_work;
    a.list_unit = 6;
    a.replay_flag = replay_flag;
    a.coords = coords.cview();
    a.save_flag = save;
    a.corr_beta = corr_beta;
    a.var_labels = labels;
    a.model_list_copy = model_list_copy;
    return a;
  }
};

// Normal deviates of a fixed stream: twelve uniforms of a linear congruential generator.
class NormalStream {
 public:
  explicit NormalStream(std::uint32_t seed) : s_(seed) {}
  float operator()() {
    float v = 0.0f;
    for (int k = 0; k < 12; ++k) {
      s_ = s_ * 1664525u + 1013904223u;
      v += static_cast<float>(s_ >> 8) / 16777216.0f;
    }
    return v - 6.0f;
  }

 private:
  std::uint32_t s_;
};

// A larger deterministic case: predictand i is a mixture of predictors i, i+1, i+2 and noise.
// Not prepared: the caller may change it and then prepare() it itself; `normal` goes on with
// the stream that made it.
inline ScreenCase unprepared_mixture_case(int nx, int ny, int years, int cal_years,
                                          NormalStream& normal) {
  const int first = 1001, cal_first = first + years - cal_years;
  ScreenCase c(nx, ny, years, first, cal_years, cal_first, cal_years, cal_first);
  for (int j = 0; j < nx; ++j)
    for (int t = 0; t < years; ++t) c.predictors(t, j) = 5.0f + normal();
  for (int i = 0; i < ny; ++i)
    for (int t = 0; t < cal_years; ++t) {
      const int row = years - cal_years + t;
      c.predictands(t, i) = 0.7f * c.predictors(row, i % nx) -
                            0.5f * c.predictors(row, (i + 1) % nx) +
                            0.4f * c.predictors(row, (i + 2) % nx) + 0.6f * normal();
    }
  return c;
}

inline ScreenCase mixture_case(int nx, int ny, int years, int cal_years) {
  NormalStream normal(12345u);
  ScreenCase c = unprepared_mixture_case(nx, ny, years, cal_years, normal);
  c.prepare();
  return c;
}

// What one run of screen left behind.
struct Outcome {
  std::string console, listing, log;
  bool stopped = false;
  std::string stop_text;
  bool fatal = false;
  bool log_left_over = false;
  std::map<std::string, std::string> files;  // per-predictand files by name
};

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    std::string tmpl = (fs::temp_directory_path() / "tavik_screen_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::current_path(dir_);
  }
  void TearDown() override {
    textio::reset_units();
    textio::set_console(std::cin, std::cout, false);
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }

  // Runs screen on `c` with `typed` as console input; a replay of `old_log` when given.
  // The folder is emptied first, so `files` holds only what this run wrote.
  Outcome run(ScreenCase& c, const std::string& typed, const std::string* old_log = nullptr) {
    return run_arrays(c.arrays('N'), typed, old_log);
  }
  // The same with `a` (arrays of a case) as screen's arguments.
  Outcome run_arrays(tavik::ScreenArrays a, const std::string& typed,
                     const std::string* old_log = nullptr) {
    a.replay_flag = old_log ? 'Y' : 'N';
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    std::istringstream in(typed);
    std::ostringstream out;
    textio::set_console(in, out, false);
    Outcome o;
    textio::open(6, "listing.out", textio::OpenStatus::Unknown);
    if (old_log) {
      std::ofstream("old_log.out", std::ios::binary) << *old_log;
      textio::open(10, "old_log.out", textio::OpenStatus::Old);
    } else {
      textio::open(11, "new_log.out", textio::OpenStatus::Unknown);
    }
    try {
      tavik::screen(a);
      if (old_log) {
        textio::Text rest(80);
        o.log_left_over = textio::try_read(10, "(a)", rest).status != textio::IoStatus::End;
      }
    } catch (const textio::ProgramStop& s) {
      o.stopped = true;
      o.stop_text = s.text;
    } catch (const textio::FatalIoError&) {
      o.fatal = true;
    }
    textio::reset_units();
    textio::set_console(std::cin, std::cout, false);
    o.console = out.str();
    o.listing = read_file("listing.out");
    if (!old_log) o.log = read_file("new_log.out");
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("tavikOSX_", 0) == 0) o.files[name] = read_file(e.path());
    }
    return o;
  }

  fs::path dir_, old_cwd_;
};

// No NaN, infinity ("Inf" in fields narrower than 8), field of asterisks, percent above 100 or
// cumulative R squared above 1 in the console, the listing or the files.
inline void expect_finite_statistics(const Outcome& o) {
  std::vector<std::string> texts{o.console, o.listing};
  for (const auto& [name, text] : o.files) texts.push_back(text);
  for (const std::string& t : texts) {
    EXPECT_EQ(t.find("NaN"), std::string::npos) << t;
    EXPECT_EQ(t.find("Inf"), std::string::npos) << t;
    EXPECT_EQ(t.find("*****"), std::string::npos) << t;
  }
  const std::string percent = "Percent variance explained: ";
  for (std::size_t p = o.listing.find(percent); p != std::string::npos;
       p = o.listing.find(percent, p + 1))
    EXPECT_LE(std::atof(o.listing.c_str() + p + percent.size()), 100.0);
  // The cumulative R squared of every step (columns 48-55 of the step lines).
  const std::size_t h = o.listing.find("Regression Model Results");
  if (h == std::string::npos) return;
  const auto lines = lines_of(o.listing.substr(h));
  for (std::size_t i = 4; i < lines.size() && lines[i].size() == 82; ++i)
    EXPECT_LE(std::atof(lines[i].substr(47, 8).c_str()), 1.0) << lines[i];
}

}  // namespace screen_test
