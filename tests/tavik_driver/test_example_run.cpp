// The bundled example reconstruction (the run command's main job): it runs to its end, its
// answer log replays to the same files, and the thread count does not change them.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::vector<std::string> kResultFiles = {
    "tavikOSX_npw_recons_col.txt", "tavikOSX_calver_npw_all.txt",
    "tavikOSX_ind_corrs_betas_1.txt", "tavikOSX_ind_corrs_betas_4.txt"};

struct ExampleRun {
  harness::Sandbox box{harness::bin_path("tavik"), harness::CopyProgram::No};
  ExampleRun() {
    for (const char* name : {"tree_indices.txt", "summer_pdsi.txt"})
      box.write_file(name, slurp(std::string(EXAMPLES_DIR) + "/tavik/" + name));
  }
  harness::RunResult run(const std::string& script, const std::string& threads) {
    return box.run(script, std::chrono::seconds(60), {{"OMP_NUM_THREADS", threads}});
  }
};

TEST(ExampleRun, RunsToTheEndAndItsLogReplaysToTheSameFilesOnAnyThreadCount) {
  ExampleRun interactive;
  const harness::RunResult r =
      interactive.run(slurp(std::string(EXAMPLES_DIR) + "/tavik/answers.script"), "1");
  ASSERT_EQ(r.exit_code, 0) << r.transcript;
  EXPECT_NE(r.transcript.find("Finished with non-prewhitened tavikOSX reconstructions"),
            std::string::npos);

  ExampleRun replay;
  replay.box.write_file("old_log.txt", interactive.box.read_file("tavikOSX_log.txt"));
  const harness::RunResult p = replay.run("\ny\nold_log.txt\n", "8");
  ASSERT_EQ(p.exit_code, 0) << p.transcript;
  for (const std::string& f : kResultFiles)
    EXPECT_EQ(replay.box.read_file(f), interactive.box.read_file(f)) << f;
}

// The example with site 1 entered again as a 13th series: the component of the copy has
// eigenvalue zero, and "all eigenvectors" leaves it out (one line per predictand says so).
// Nothing the run writes holds NaN, an infinity or a percent above 100, the copies share one
// beta, and predictand 4 verifies as it does without the copy (RE about 0.48, not 0).
TEST(ExampleRun, SiteEnteredTwiceLeavesItsZeroComponentOut) {
  ExampleRun run;
  const std::string indices = run.box.read_file("tree_indices.txt");
  // Site 1: its title line and its 19 lines of values.
  std::size_t end = 0;
  for (int line = 0; line < 20; ++line) end = indices.find('\n', end) + 1;
  run.box.write_file("tree_indices.txt",
                     indices + "Site 13 copy of site 1\n" +
                         indices.substr(indices.find('\n') + 1, end - indices.find('\n') - 1));
  std::string script = slurp(std::string(EXAMPLES_DIR) + "/tavik/answers.script");
  const std::size_t count = script.find("\n12\n");
  ASSERT_NE(count, std::string::npos);
  script.replace(count, 4, "\n13\n");
  const harness::RunResult r = run.run(script, "2");
  ASSERT_EQ(r.exit_code, 0) << r.transcript;

  const std::string listing = run.box.read_file("tavikOSX_out.txt");
  const std::string note =
      "Components left out as zero within the precision of the data (predictors):   1";
  int notes = 0;
  for (std::size_t p = listing.find(note); p != std::string::npos; p = listing.find(note, p + 1))
    ++notes;
  EXPECT_EQ(notes, 4);
  EXPECT_NE(r.transcript.find(" 12 Predictor eigenvectors have been retained"), std::string::npos);
  for (const auto& [name, text] : run.box.files()) {
    EXPECT_EQ(text.find("NaN"), std::string::npos) << name;
    EXPECT_EQ(text.find("Infinity"), std::string::npos) << name;
  }
  const std::string percent = "Percent variance explained: ";
  for (std::size_t p = listing.find(percent); p != std::string::npos;
       p = listing.find(percent, p + 1))
    EXPECT_LE(std::stod(listing.substr(p + percent.size(), 6)), 100.0);

  // Site 1 and its copy: rows 1 and 13 of the correlations and betas, the same beta.
  std::istringstream betas(run.box.read_file("tavikOSX_ind_corrs_betas_1.txt"));
  std::vector<std::string> rows;
  for (std::string line; std::getline(betas, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 15u);
  EXPECT_EQ(rows[2].substr(36, 8), rows[14].substr(36, 8));
  // Predictand 4's verification RE (column RE of the calibration and verification file).
  std::istringstream calver(run.box.read_file("tavikOSX_calver_npw_all.txt"));
  std::string line;
  for (int i = 0; i < 5; ++i) std::getline(calver, line);
  std::istringstream fields(line);
  double value[8] = {};
  for (double& v : value) fields >> v;
  ASSERT_EQ(value[0], 4.0) << line;
  EXPECT_GT(value[7], 0.4) << line;
}

// The example's tree-ring indices with every value of site `site` (1-based, 0 for every site)
// changed by `change`(value, row of the value from 1801). The values stay in the file's
// (10f6.2) fields: six characters with their decimal point (one decimal where two do not fit).
using ValueChange = std::function<double(double, int)>;
std::string changed_indices(const std::string& indices, int site, const ValueChange& change) {
  std::istringstream in(indices);
  std::string out;
  int series = 0, row = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Site", 0) == 0) {
      ++series;
      row = 0;
    } else if (site == 0 || series == site) {
      std::string values;
      for (std::size_t c = 0; c + 6 <= line.size(); c += 6, ++row) {
        char field[16];
        const double v = change(std::stod(line.substr(c, 6)), row);
        if (std::snprintf(field, sizeof field, "%6.2f", v) > 6)
          std::snprintf(field, sizeof field, "%6.1f", v);
        EXPECT_EQ(std::string(field).size(), 6u) << field;
        values += field;
      }
      line = values;
    }
    out += line + "\n";
  }
  return out;
}

// The numbers of a line, also where fields touch ("-1833.537-1499.417").
std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> v;
  const char* p = line.c_str();
  while (*p != '\0') {
    char* end = nullptr;
    const bool starts = std::isdigit(static_cast<unsigned char>(*p)) ||
                        (*p == '-' && std::isdigit(static_cast<unsigned char>(p[1])));
    const double x = starts ? std::strtod(p, &end) : 0.0;
    if (end != nullptr && end != p) {
      v.push_back(x);
      p = end;
    } else {
      ++p;
    }
  }
  return v;
}

// The numbers of two result files agree line by line within the rounding of their three
// decimals (plus a relative part for large values); their texts are otherwise the same.
void expect_same_numbers(const std::string& got, const std::string& expected,
                         const std::string& name) {
  std::istringstream g(got), e(expected);
  std::string gl, el;
  int line = 0, differing = 0;
  while (std::getline(e, el)) {
    ++line;
    ASSERT_TRUE(std::getline(g, gl)) << name << ": ends before line " << line;
    const std::vector<double> gv = numbers_of(gl), ev = numbers_of(el);
    ASSERT_EQ(gv.size(), ev.size()) << name << " line " << line << ":\n" << gl << "\n" << el;
    bool same = true;
    for (std::size_t k = 0; k < ev.size(); ++k)
      same = same && std::fabs(gv[k] - ev[k]) <= 0.0021 + 1e-4 * std::fabs(ev[k]);
    if (!same && ++differing <= 3)
      ADD_FAILURE() << name << " line " << line << ":\n" << gl << "\n" << el;
  }
  EXPECT_EQ(differing, 0) << name;
  EXPECT_FALSE(std::getline(g, gl)) << name << ": longer than expected";
}

// Fault: the predictors' whole-period standardisation passed values at or below -99 by, so
// they stayed raw among standardised values: one index of -150 made site 1's reconstruction
// year about -1800, and a network in other units (indices x 100 - 200, as a drought index in
// hundredths would be) gave another reconstruction. Correlation and regression do not see a
// predictor's units: each run must reconstruct as its reference run does, whose values lie
// above -99 but are the same up to a linear change.
TEST(ExampleRun, PredictorValuesAtOrBelowMinus99AreStandardisedLikeAnyOther) {
  const std::string indices = slurp(std::string(EXAMPLES_DIR) + "/tavik/tree_indices.txt");
  const std::string script = slurp(std::string(EXAMPLES_DIR) + "/tavik/answers.script");
  constexpr int kRow1841 = 40;
  const struct {
    const char* what;
    int site;
    ValueChange data, reference;
  } cases[] = {
      {"every index x 100 - 200", 0, [](double v, int) { return std::round(v * 100.0) - 200.0; },
       [](double v, int) { return v; }},
      {"site 1 at -150 in 1841", 1, [](double v, int row) { return row == kRow1841 ? -150.0 : v; },
       [](double v, int row) { return (row == kRow1841 ? -150.0 : v) + 500.0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExampleRun data, reference;
    data.box.write_file("tree_indices.txt", changed_indices(indices, c.site, c.data));
    reference.box.write_file("tree_indices.txt", changed_indices(indices, c.site, c.reference));
    const harness::RunResult d = data.run(script, "8");
    ASSERT_EQ(d.exit_code, 0) << d.transcript;
    const harness::RunResult r = reference.run(script, "1");
    ASSERT_EQ(r.exit_code, 0) << r.transcript;
    for (const std::string& f : kResultFiles)
      expect_same_numbers(data.box.read_file(f), reference.box.read_file(f), f);
  }
}

}  // namespace
