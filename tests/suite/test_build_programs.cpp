// The checkout's scripts/build_programs.sh (what ./run builds with): it configures the build
// folder only when that was not configured to the end, and keeps the options of a folder
// configured before, whatever the CMake generator. It, and ./test, build and test with every
// processor unless CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL say otherwise.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

using Env = std::vector<std::pair<std::string, std::string>>;

// The scripts of the checkout, beside scripts/build_programs.sh.
const fs::path kScripts = fs::path(BUILD_PROGRAMS_SCRIPT).parent_path();

// A checkout in a temporary folder with the real scripts, a package step that installs nothing
// and a cmake and a ctest (first on the PATH) that only record how they were called: a
// configuration writes the cache and the reply, as CMake does, and a build builds nothing. The
// calls of one run of `command` in the checkout (with the environment `env`), one per line.
std::string tool_calls(const Folder& folder, const std::string& command, const Env& env = {}) {
  const harness::Sandbox checkout(BUILD_PROGRAMS_SCRIPT, harness::CopyProgram::No);
  fs::create_directories(checkout.dir() / "scripts");
  for (const char* script : {"build_programs.sh", "build.sh"})
    fs::copy_file(kScripts / script, checkout.dir() / "scripts" / script);
  fs::copy_file(kScripts.parent_path() / "test", checkout.dir() / "test");
  checkout.write_script("scripts/deps.sh", "exit 0\n");
  const std::string record = "echo \"$(basename \"$0\") $*\" >> " +
                             (checkout.dir() / "calls.txt").string() + "\n";
  checkout.write_script("fake/cmake", record +
                                          "[ \"$1\" = --build ] && exit 0\n"
                                          "mkdir -p build/.cmake/api/v1/reply\n"
                                          ": > build/.cmake/api/v1/reply/index-1.json\n"
                                          ": > build/CMakeCache.txt\n");
  checkout.write_script("fake/ctest", record);
  checkout.write_script("start", "cd \"$(dirname \"$0\")\"\nexec " + command + "\n");
  fs::create_directories(checkout.dir() / "build/.cmake/api/v1/reply");
  if (folder.cache) checkout.write_file("build/CMakeCache.txt", "");
  if (folder.reply) checkout.write_file("build/.cmake/api/v1/reply/index-0.json", "");

  const harness::Sandbox runner(checkout.dir() / "start", harness::CopyProgram::No);
  const char* path = std::getenv("PATH");
  Env with_path = {{"PATH", (checkout.dir() / "fake").string() + ":" + (path ? path : "")},
                   {"CMAKE_BUILD_PARALLEL_LEVEL", ""},
                   {"CTEST_PARALLEL_LEVEL", ""}};
  with_path.insert(with_path.end(), env.begin(), env.end());
  const harness::RunResult r = runner.run("", std::chrono::seconds(20), with_path);
  EXPECT_EQ(r.exit_code, 0) << r.transcript;
  return checkout.exists("calls.txt") ? checkout.read_file("calls.txt") : "";
}

// The cmake calls of one run of `build_programs.sh untabber`.
std::string cmake_calls(const Folder& folder, const Env& env = {}) {
  return tool_calls(folder, "bash scripts/build_programs.sh untabber", env);
}

// The configuration the script made (empty: none), and whether it then built the program.
std::string configuration_of(const std::string& calls) {
  const std::size_t build = calls.find("cmake --build build");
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

// The calls with every job count written "-j N" and a configuration line cut to "cmake -S ...",
// so that cases compare them whatever the machine's processors and options.
std::string with_counts_masked(const std::string& calls) {
  std::istringstream in(calls);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("cmake -S ")) line = "cmake -S ...";
    for (std::size_t p = line.find("-j "); p != std::string::npos; p = line.find("-j ", p + 1)) {
      std::size_t end = p + 3;
      while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
      if (end > p + 3) line.replace(p + 3, end - (p + 3), "N");
    }
    out += line;
    if (!in.eof()) out += '\n';
  }
  return out;
}

// A user on a shared machine sets how many jobs build and how many tests run at once: the
// scripts used every processor whatever was set. They pass no job count where the variable is
// set (cmake and ctest read it), and every processor's otherwise.
TEST(BuildScripts, JobCountsAreThoseSetInTheEnvironment) {
  const Env both_set = {{"CMAKE_BUILD_PARALLEL_LEVEL", "2"}, {"CTEST_PARALLEL_LEVEL", "3"}};
  const struct {
    const char* what;
    std::string command;
    Env env;
    std::string calls;  // with_counts_masked
  } cases[] = {
      {"./run's build, nothing set", "bash scripts/build_programs.sh untabber", {},
       "cmake --build build -j N --target untabber\n"},
      {"./run's build, the variables set", "bash scripts/build_programs.sh untabber", both_set,
       "cmake --build build --target untabber\n"},
      {"./test, nothing set", "bash test", {},
       "cmake -S ...\ncmake --build build -j N\nctest --output-on-failure -j N\n"},
      {"./test, the variables set", "bash test", both_set,
       "cmake -S ...\ncmake --build build\nctest --output-on-failure\n"},
  };
  for (const auto& c : cases) {
    const std::string calls = tool_calls({true, true}, c.command, c.env);
    EXPECT_EQ(with_counts_masked(calls), c.calls) << c.what << ":\n" << calls;
  }
}

}  // namespace
