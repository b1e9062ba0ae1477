// The checkout's ./run script, started from another folder: one program runs in the folder the
// user is in; the bundled example runs in the checkout's build/example-run/, made anew.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

// A checkout in a temporary folder: the real run script, the programs of this build and the
// examples, and a build step that only records what it was asked to build, so that the test
// neither builds nor installs anything.
class RunScript : public testing::Test {
 protected:
  RunScript() {
    fs::create_directories(checkout_.dir() / "build/bin");
    fs::create_directory_symlink(EXAMPLES_DIR, checkout_.dir() / "examples");
    fs::create_symlink(harness::bin_path("tavik"), checkout_.dir() / "build/bin/tavik");
    checkout_.write_script("scripts/build_programs.sh",
                           "printf '%s\\n' \"$*\" >> \"$(dirname \"$0\")/../built.txt\"\n");
  }

  // A folder of the user's from which `run arguments` is started (through a script in the
  // checkout, the harness starting programs without arguments).
  harness::Sandbox user_folder(const std::string& arguments) {
    checkout_.write_script("start", "exec \"$(dirname \"$0\")/run\" " + arguments + "\n");
    return harness::Sandbox(checkout_.dir() / "start", harness::CopyProgram::No);
  }

  bool in_checkout(const std::string& name) const { return fs::exists(checkout_.dir() / name); }

  harness::Sandbox checkout_{RUN_SCRIPT, harness::CopyProgram::Yes};
};

TEST_F(RunScript, TavikRunsInTheFolderItIsStartedFrom) {
  const harness::Sandbox user = user_folder("tavik");
  // To the listing and the new answer log, then "/" ends the run.
  const harness::RunResult r = user.run("\nn\n/\n");
  EXPECT_EQ(r.exit_code, 0) << r.transcript;
  EXPECT_EQ(checkout_.read_file("built.txt"), "tavik\n");
  EXPECT_TRUE(user.exists("tavikOSX_out.txt")) << r.transcript;
  EXPECT_TRUE(user.exists("tavikOSX_log.txt")) << r.transcript;
  for (const char* folder : {"", "build/", "build/bin/"}) {
    EXPECT_FALSE(in_checkout(std::string(folder) + "tavikOSX_out.txt")) << folder;
    EXPECT_FALSE(in_checkout(std::string(folder) + "tavikOSX_log.txt")) << folder;
  }
}

TEST_F(RunScript, ExampleRunsInTheCheckoutsExampleFolderMadeAnew) {
  fs::create_directories(checkout_.dir() / "build/example-run");
  checkout_.write_file("build/example-run/earlier.txt", "an earlier run's file\n");
  const harness::Sandbox user = user_folder("");
  const harness::RunResult r = user.run("", std::chrono::seconds(60));
  EXPECT_EQ(r.exit_code, 0) << r.transcript;
  EXPECT_TRUE(in_checkout("build/example-run/tavikOSX_out.txt")) << r.transcript;
  EXPECT_TRUE(in_checkout("build/example-run/tavikOSX_npw_recons_col.txt")) << r.transcript;
  EXPECT_FALSE(in_checkout("build/example-run/earlier.txt"));
  EXPECT_TRUE(user.files().empty());
}

}  // namespace
