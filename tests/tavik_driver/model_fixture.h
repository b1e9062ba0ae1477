// A small synthetic calibrated run (predictors, predictands, calibration as the main program
// leaves them) and a runner of the regression and end-of-run steps in a fresh folder with a
// scripted console, the listing and the answer logs.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tavik/driver/calibrated_run.h"
#include "tavik/driver/dialogue.h"
#include "tavik/kernel/ar_models.h"
#include "tavik/kernel/cross.h"
#include "textio/io.h"

namespace model_test {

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

inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// `head` padded with blanks to column `col`, then `value`.
inline std::string at(std::string head, int col, const std::string& value) {
  head.resize(col - 1, ' ');
  return head + value;
}

// Deterministic noise in [-0.5, 0.5).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : s_(seed) {}
  float next() {
    s_ = s_ * 1664525u + 1013904223u;
    return static_cast<float>(s_ >> 8) / 16777216.0f - 0.5f;
  }

 private:
  std::uint32_t s_;
};

// Predictors over [first, first + n_years), predictands over [pd_first, pd_first + pd_years);
// predictand i follows predictor i % nx (plus a smaller share of the next one) with noise.
struct SyntheticRun {
  int nx, ny, first, n_years, pd_first, pd_years;
  tavik::Matrix<float> x, y, raw, actual, xcoords, ycoords, cal, corr, ycorr, ar;
  std::vector<float> means, sds;
  std::vector<textio::Text> labels;
  tavik::CalibratedRun run;

  SyntheticRun(int nx_, int ny_, int first_, int n_years_, int pd_first_, int pd_years_,
               std::uint32_t seed = 7)
      : nx(nx_), ny(ny_), first(first_), n_years(n_years_), pd_first(pd_first_),
        pd_years(pd_years_), x(n_years_, nx_), y(pd_years_, ny_), xcoords(nx_, 2),
        ycoords(ny_, 2), labels(nx_, textio::Text(80)) {
    Noise n(seed);
    for (int j = 0; j < nx; ++j) {
      xcoords(j, 0) = -110.0f + j;
      xcoords(j, 1) = 35.0f + j;
      labels[j] = "predictor " + std::to_string(j + 1);
      float prev = 0.0f;
      for (int t = 0; t < n_years; ++t) {
        prev = 0.3f * prev + n.next();
        x(t, j) = 1.0f + prev;
      }
    }
    for (int i = 0; i < ny; ++i) {
      ycoords(i, 0) = -100.25f - i;
      ycoords(i, 1) = 40.5f + 0.5f * i;
      for (int t = 0; t < pd_years; ++t) {
        // Predictand years outside the predictor years follow the predictors' years cyclically.
        const int tx = ((pd_first + t - first) % n_years + n_years) % n_years;
        const float a = x(tx, i % nx), b = x(tx, (i + 1) % nx);
        y(t, i) = 10.0f + 3.0f * a + 0.8f * b + 0.6f * n.next();
      }
    }
  }

  // As the calibration step leaves the run: calibration matrix and its statistics, predictors
  // standardised with them, the predictand correlation submatrix.
  tavik::CalibratedRun& prepare(int cal_first, int cal_last, char replay = 'N') {
    raw = y;
    actual = y;
    const int cf = std::max(first, pd_first);
    const int cl = std::min(first + n_years, pd_first + pd_years) - 1;
    const int n_cal = cal_last - cal_first + 1;
    const int m = nx + ny;
    cal.resize(n_cal, m);
    for (int r = 0; r < n_cal; ++r) {
      for (int j = 0; j < nx; ++j) cal(r, j) = x(cal_first + r - first, j);
      for (int i = 0; i < ny; ++i) cal(r, nx + i) = y(cal_first + r - pd_first, i);
    }
    corr.resize(m, m);
    means.assign(m, 0.0f);
    sds.assign(m, 0.0f);
    tavik::cross(cal, n_cal, m, means, sds, corr, 2, 0, 6, tavik::ZeroSdNote::Silent);
    for (int j = 0; j < nx; ++j)
      for (int t = 0; t < n_years; ++t) x(t, j) = (x(t, j) - means[j]) / sds[j];
    ycorr.resize(ny, ny);
    for (int i = 0; i < ny; ++i)
      for (int k = 0; k < ny; ++k) ycorr(i, k) = corr(nx + i, nx + k);
    if (ar.cols() == 0) ar.resize(tavik::kArTableRows, ny);

    run = tavik::CalibratedRun{};
    run.replay_flag = replay;
    run.predictors = x.cview();
    run.first_year = first;
    run.n_years = n_years;
    run.nx = nx;
    run.predictor_coords = xcoords.cview();
    run.predictor_labels = labels;
    run.predictands = y;
    run.predictand_first_year = pd_first;
    run.predictand_n_years = pd_years;
    run.ny = ny;
    run.predictand_coords = ycoords.cview();
    run.raw_predictands = raw.cview();
    run.raw_first_year = pd_first;
    run.actual_predictands = actual;
    run.predictand_ar_table = ar.cview();
    run.common_first = cf;
    run.common_last = cl;
    run.cal_first = cal_first;
    run.cal_last = cal_last;
    run.n_cal = n_cal;
    run.calibration = cal;
    run.cal_means = means;
    run.cal_sds = sds;
    run.combined_corr = corr;
    run.predictand_corr = ycorr;
    return run;
  }
};

// What one run of a step left behind.
struct Outcome {
  std::string console, listing, log, old_log;
  bool stopped = false;
  std::string stop_text;
  bool fatal = false;
  std::string fatal_text;
  std::map<std::string, std::string> files;  // tavikOSX_* files by name
};

// Screen's answers: level 0.05, two tails, all eigenvectors, criterion 1, t cutoff 0, short
// output (every component enters the model).
inline const std::string kScreenAnswers = "0.05\n2\n4\n1\n0\nS\n";

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    std::string tmpl = (fs::temp_directory_path() / "tavik_models_XXXXXX").string();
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

  // Runs `body` with `typed` as console input; a replay of `old_log` when given (the log
  // afterwards in Outcome::old_log). The folder is emptied first.
  Outcome run(const std::string& typed, const std::function<void()>& body,
              const std::string* old_log = nullptr) {
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    std::istringstream in(typed);
    std::ostringstream out;
    textio::set_console(in, out, false);
    Outcome o;
    textio::open(6, "listing.out", textio::OpenStatus::Unknown);
    if (old_log) {
      std::ofstream("old_log.out", std::ios::binary) << *old_log;
      textio::open(tavik::kOldLogUnit, "old_log.out", textio::OpenStatus::Old);
    } else {
      textio::open(tavik::kNewLogUnit, "new_log.out", textio::OpenStatus::Unknown);
    }
    try {
      body();
    } catch (const textio::ProgramStop& s) {
      o.stopped = true;
      o.stop_text = s.text;
    } catch (const textio::FatalIoError& e) {
      o.fatal = true;
      o.fatal_text = e.what();
    }
    textio::reset_units();
    textio::set_console(std::cin, std::cout, false);
    o.console = out.str();
    o.listing = read_file("listing.out");
    if (old_log)
      o.old_log = read_file("old_log.out");
    else
      o.log = read_file("new_log.out");
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("tavikOSX_", 0) == 0) o.files[name] = read_file(e.path());
    }
    return o;
  }

  fs::path dir_, old_cwd_;
};

}  // namespace model_test
