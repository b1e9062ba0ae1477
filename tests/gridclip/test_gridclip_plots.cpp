// gridclip's plots never end a run or lose a file: a display that cannot be opened or does
// not answer, a PostScript file that cannot be created or written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gridclip_run.h"
#include "x_display.h"

namespace {

using namespace gridclip_test;

TestAtlas small_region_atlas() {
  TestAtlas a;
  a.first_year = 1950;
  a.points = {{1.0, 1.0}, {2.0, 2.0}};
  for (int k = 0; k < 12; ++k) a.rows.push_back({0.3 * k, 1.0 - 0.2 * k});
  return a;
}

// One region R; `menu` answers the first plot's options menu.
std::string script(const std::string& menu) {
  return "10\n0\n10\n0\ny\nR\nn\nn\n5\n" + menu + "\nn\n\n\n\n";
}

const std::vector<std::string> kFiles = {"R_XY.txt", "R_ALL.txt", "R_AVG.txt"};
const std::string kPostScript = "ExtractedscPDSIRegion:R_AVG.txt.ps";

TEST(GridclipPlots, PlotProblemsLeaveTheRunAndItsFilesWhole) {
  Session reference;
  reference.install(small_region_atlas());
  ASSERT_EQ(reference.run(script("c"), std::chrono::seconds(20), {{"DISPLAY", ""}}).exit_code, 0);

  const std::string display = x_display::absent_display();
  x_display::XServer server;
  server.stop();
  struct Case {
    const char* what;
    std::string display;
    std::string menu;
    int file_kind;        // 0 none, 1 a folder of the PostScript file's name, 2 a full device
    std::string message;  // shown once
  };
  std::vector<Case> cases = {
      {"a display that cannot be opened", display, "c", 0,
       " *** The X display \"" + display +
           "\" named by DISPLAY cannot be opened: the plots are not shown ***\n"},
      {"a PostScript file that cannot be created", "", "s\nc", 1,
       " *** The PostScript file " + kPostScript + " cannot be created: Is a directory ***\n"},
      {"a PostScript file on a full disk", "", "s\nc", 2,
       " *** The PostScript file " + kPostScript +
           " could not be written: No space left on device ***\n"},
  };
  if (server.running()) {
    cases.push_back({"a display whose server does not answer", server.name(), "c", 0,
                     " *** The X display \"" + server.name() +
                         "\" named by DISPLAY does not answer: the plots are not shown ***\n"});
  }
  for (const Case& c : cases) {
    Session run;
    run.install(small_region_atlas());
    if (c.file_kind == 1) {
      ASSERT_EQ(::mkdir((run.dir() / kPostScript).c_str(), 0755), 0);
    }
    if (c.file_kind == 2) {
      ASSERT_EQ(::symlink("/dev/full", (run.dir() / kPostScript).c_str()), 0);
    }
    const harness::RunResult r =
        run.run(script(c.menu), std::chrono::seconds(20), {{"DISPLAY", c.display}});
    EXPECT_FALSE(r.timed_out) << c.what;
    EXPECT_EQ(r.exit_code, 0) << c.what << "\n" << r.transcript;
    EXPECT_EQ(r.transcript.find(c.message), r.transcript.rfind(c.message)) << c.what;
    EXPECT_NE(r.transcript.find("\n" + c.message), std::string::npos) << c.what << "\n"
                                                                       << r.transcript;
    EXPECT_TRUE(r.transcript.ends_with(" End gridclip\nPress RETURN to quit the program.\n\n"))
        << c.what;
    for (const std::string& f : kFiles) {
      EXPECT_EQ(run.read_file(f), reference.read_file(f)) << c.what << ": " << f;
    }
    if (c.file_kind == 2) {  // a device takes what it takes: nothing there is removed
      EXPECT_TRUE(std::filesystem::is_symlink(run.dir() / kPostScript)) << c.what;
    }
  }
  if (!server.running()) GTEST_SKIP() << "Xvfb is missing: no stopped X server was tried";
}

TEST(GridclipPlots, SavedPostScriptFileIsComplete) {
  Session run;
  run.install(small_region_atlas());
  const harness::RunResult r = run.run(script("s\nc"), std::chrono::seconds(20), {{"DISPLAY", ""}});
  EXPECT_EQ(r.exit_code, 0);
  const std::string ps = run.read_file(kPostScript);
  EXPECT_TRUE(ps.starts_with("%!PS")) << ps.substr(0, 40);
  EXPECT_TRUE(ps.ends_with("%%EOF\n")) << ps.substr(ps.size() > 40 ? ps.size() - 40 : 0);
}

}  // namespace
