// The bundled example reconstruction (the run command's main job): it runs to its end, its
// answer log replays to the same files, and the thread count does not change them.
#include <gtest/gtest.h>

#include <fstream>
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

}  // namespace
