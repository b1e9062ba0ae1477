// The checkout's scripts/build_programs.sh (what ./run builds with): it configures the build
// folder only when that was not configured to the end, and keeps the options of a folder
// configured before, whatever the CMake generator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

// How the build folder stands before the script runs.
struct Folder {
  bool cache;  // build/CMakeCache.txt
  bool reply;  // CMake's file-API reply, written once a configuration went to the end
};

const std::string kFirstConfiguration =
    "cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_TESTS=OFF";
const std::string kConfigurationAsItWas = "cmake -S . -B build";

// A checkout in a temporary folder with the real script, a package step that installs nothing
// and a cmake (first on the PATH) that only records how it was called: a configuration writes
// the cache and the reply, as CMake does, and a build builds nothing. The cmake calls of one
// run of `build_programs.sh untabber`, one per line.
std::string cmake_calls(const Folder& folder) {
  const harness::Sandbox checkout(BUILD_PROGRAMS_SCRIPT, harness::CopyProgram::No);
  fs::create_directories(checkout.dir() / "scripts");
  fs::copy_file(BUILD_PROGRAMS_SCRIPT, checkout.dir() / "scripts/build_programs.sh");
  checkout.write_script("scripts/deps.sh", "exit 0\n");
  checkout.write_script("fake/cmake",
                        "echo \"cmake $*\" >> cmake_calls.txt\n"
                        "[ \"$1\" = --build ] && exit 0\n"
                        "mkdir -p build/.cmake/api/v1/reply\n"
                        ": > build/.cmake/api/v1/reply/index-1.json\n"
                        ": > build/CMakeCache.txt\n");
  checkout.write_script("start",
                        "exec bash \"$(dirname \"$0\")/scripts/build_programs.sh\" untabber\n");
  fs::create_directories(checkout.dir() / "build/.cmake/api/v1/reply");
  if (folder.cache) checkout.write_file("build/CMakeCache.txt", "");
  if (folder.reply) checkout.write_file("build/.cmake/api/v1/reply/index-0.json", "");

  const harness::Sandbox runner(checkout.dir() / "start", harness::CopyProgram::No);
  const char* path = std::getenv("PATH");
  const harness::RunResult r =
      runner.run("", std::chrono::seconds(20),
                 {{"PATH", (checkout.dir() / "fake").string() + ":" + (path ? path : "")}});
  EXPECT_EQ(r.exit_code, 0) << r.transcript;
  return checkout.exists("cmake_calls.txt") ? checkout.read_file("cmake_calls.txt") : "";
}

// The configuration the script made (empty: none), and whether it then built the program.
std::string configuration_of(const std::string& calls) {
  const std::size_t build = calls.find("cmake --build build -j");
  EXPECT_NE(build, std::string::npos) << calls;
  EXPECT_TRUE(calls.ends_with("--target untabber\n")) << calls;
  return build == 0 ? "" : calls.substr(0, build - 1);
}

// A folder that ./test (or an earlier ./run) configured to the end is only built, with any
// generator; one configured but not to the end keeps its options (the tests stay where ./test
// put them); a new one is configured without the tests.
TEST(BuildProgramsScript, ConfiguresOnlyAFolderNotConfiguredToTheEnd) {
  struct Case {
    const char* what;
    Folder folder;
    std::string configuration;
  };
  const Case cases[] = {
      {"a new folder", {false, false}, kFirstConfiguration},
      {"a folder configured to the end", {true, true}, ""},
      {"a folder whose configuration did not end", {true, false}, kConfigurationAsItWas},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(configuration_of(cmake_calls(c.folder)), c.configuration) << c.what;
  }
}

// Fault mended: a folder whose cache was deleted (its reply left) was built without being
// configured, and the build stopped at once ("could not load cache").
TEST(BuildProgramsScript, FolderWhoseCacheWasDeletedIsConfiguredAgain) {
  EXPECT_EQ(configuration_of(cmake_calls({false, true})), kFirstConfiguration);
}

}  // namespace
