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

}  // namespace
