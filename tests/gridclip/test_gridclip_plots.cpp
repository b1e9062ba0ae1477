// gridclip's plots never end a run or lose a file: a display that cannot be opened or does
// not answer, a PostScript file that cannot be created or written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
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

// One region R; `menu` answers the first plot's options menu, `second` the second plot's.
std::string script(const std::string& menu, const std::string& second = "") {
  return "10\n0\n10\n0\ny\nR\nn\nn\n5\n" + menu + "\nn\n" + second + "\n\n\n";
}

const std::vector<std::string> kFiles = {"R_XY.txt", "R_ALL.txt", "R_AVG.txt"};
const std::string kPostScript = "ExtractedscPDSIRegion:R_AVG.txt.ps";

// One plot problem: the run and its region files are as without it, and one message says it.
struct PlotProblem {
  const char* what;
  std::string display;
  std::string menu;
  int file_kind;        // 0 none, 1 a folder of the PostScript file's name, 2 a full device
  std::string message;  // shown once
};

// The region files of the run without a plot problem.
const std::vector<std::string>& reference_files() {
  static const std::vector<std::string> files = [] {
    Session reference;
    reference.install(small_region_atlas());
    EXPECT_EQ(reference.run(script("c"), std::chrono::seconds(20), {{"DISPLAY", ""}}).exit_code, 0);
    std::vector<std::string> contents;
    for (const std::string& f : kFiles) contents.push_back(reference.read_file(f));
    return contents;
  }();
  return files;
}

void expect_run_whole(const PlotProblem& c) {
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
  for (std::size_t i = 0; i < kFiles.size(); ++i) {
    EXPECT_EQ(run.read_file(kFiles[i]), reference_files()[i]) << c.what << ": " << kFiles[i];
  }
  if (c.file_kind == 2) {  // a device takes what it takes: nothing there is removed
    EXPECT_TRUE(std::filesystem::is_symlink(run.dir() / kPostScript)) << c.what;
  }
}

TEST(GridclipPlots, PlotProblemsLeaveTheRunAndItsFilesWhole) {
  const std::string display = x_display::absent_display();
  const PlotProblem cases[] = {
      {"a display that cannot be opened", display, "c", 0,
       " *** The X display \"" + display +
           "\" named by DISPLAY cannot be opened: the plots are not shown ***\n"},
      {"a PostScript file that cannot be created", "", "s\nc", 1,
       " *** The PostScript file " + kPostScript + " cannot be created: Is a directory ***\n"},
      {"a PostScript file on a full disk", "", "s\nc", 2,
       " *** The PostScript file " + kPostScript +
           " could not be written: No space left on device ***\n"},
  };
  for (const PlotProblem& c : cases) expect_run_whole(c);
}

TEST(GridclipPlots, DisplayWhoseServerDoesNotAnswerLeavesTheRunWhole) {
  x_display::XServer server;
  if (!server.running()) {
    GTEST_SKIP() << "Xvfb is missing or does not start: a stopped X server needs it";
  }
  server.stop();
  expect_run_whole({"a display whose server does not answer", server.name(), "c", 0,
                    " *** The X display \"" + server.name() +
                        "\" named by DISPLAY does not answer: the plots are not shown ***\n"});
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

// The files of a run whose names begin with that of its plot files, with their contents.
std::map<std::string, std::string> plot_files(const Session& run) {
  std::map<std::string, std::string> plots;
  for (const auto& [name, text] : run.files()) {
    if (name.starts_with("ExtractedscPDSIRegion")) plots.emplace(name, text);
  }
  return plots;
}

// Fault mended: a save wrote straight into its file, so an interrupt during it left a file
// that was not whole (0 or 8,192 bytes), the file of that name that an earlier run left being
// already gone. A save writes beside its file and renames into place once whole: SIGTERM
// halfway through the write leaves the earlier file as it was and no other file; a save that
// is not interrupted replaces it with the whole plot.
TEST(GridclipPlots, InterruptedSaveKeepsTheEarlierFileAndLeavesNoPartialOne) {
  const std::string earlier = "%!PS-Adobe-2.0\n% the plot of an earlier run\n%%EOF\n";
  Session run;
  run.install(small_region_atlas());
  run.write_file(kPostScript, earlier);
  const harness::RunResult r = run.run_interrupted(
      script("s\nc"), {"[held in write]", SIGTERM, {}}, std::chrono::seconds(20),
      harness::with_preload({{"DISPLAY", ""}, {"HELD_WRITE", "ExtractedscPDSIRegion"}},
                            HELD_IN_WRITE));
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 128 + SIGTERM) << r.transcript;
  EXPECT_TRUE(r.transcript.ends_with("\n *** The run was interrupted by SIGTERM ***\n"))
      << r.transcript;
  const std::map<std::string, std::string> kept = {{kPostScript, earlier}};
  EXPECT_EQ(plot_files(run), kept);

  ASSERT_EQ(run.run(script("s\nc"), std::chrono::seconds(20), {{"DISPLAY", ""}}).exit_code, 0);
  const std::map<std::string, std::string> saved = plot_files(run);
  ASSERT_EQ(saved.size(), 1u);
  const std::string& ps = saved.begin()->second;
  EXPECT_EQ(saved.begin()->first, kPostScript);
  EXPECT_TRUE(ps.starts_with("%!PS") && ps.ends_with("%%EOF\n") && ps != earlier);
}

// An earlier plot file that a save must not replace as a new file, and the run that saves.
struct KeptFile {
  const char* what;
  bool as_nobody;     // the run is by nobody
  mode_t mode;        // the earlier file's permissions
  bool nobodys_file;  // the earlier file belongs to nobody
  bool linked;        // the earlier file has a second name, "other.ps"
  mode_t folder;      // the folder's permissions for the run (0: as the sandbox made it)
};

// The files written in place.
const KeptFile kLinkedFile = {"a file with another link", false, 0644, false, true, 0};
const KeptFile kFileInAClosedFolder = {
    "a file in a folder that takes no new file", true, 0666, false, false, 0555};

const std::string kEarlierPlot = "%!PS-Adobe-2.0\n% the plot of an earlier run\n%%EOF\n";

struct stat status_of(const std::filesystem::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return st;
}

// A session with the earlier plot file of `c` in place, its folder as `c` says, its region
// files there already (writable by all: nobody cannot create them in a folder of mode 0555).
void prepare(Session& run, const KeptFile& c) {
  run.install(small_region_atlas());
  run.write_file(kPostScript, kEarlierPlot);
  const std::filesystem::path file = run.dir() / kPostScript;
  ::chmod(file.c_str(), c.mode);
  if (c.nobodys_file) {
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  }
  if (c.linked) {
    ASSERT_EQ(::link(file.c_str(), (run.dir() / "other.ps").c_str()), 0);
  }
  if (c.as_nobody) {
    run.run_as_nobody();
    for (const std::string& f : kFiles) {
      run.write_file(f, "");
      ::chmod((run.dir() / f).c_str(), 0666);
    }
  }
  if (c.folder != 0) ::chmod(run.dir().c_str(), c.folder);
}

// Saves the plot of a run over the earlier file of `c` and checks what the file keeps.
void expect_save_keeps_its_file(const KeptFile& c) {
  SCOPED_TRACE(c.what);
  Session run;
  prepare(run, c);
  const std::filesystem::path file = run.dir() / kPostScript;
  const struct stat before = status_of(file);
  const harness::RunResult r = run.run(script("s\nc"), std::chrono::seconds(20), {{"DISPLAY", ""}});
  ::chmod(run.dir().c_str(), 0755);
  EXPECT_EQ(r.exit_code, 0) << r.transcript;
  const struct stat after = status_of(file);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, before.st_nlink);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  std::map<std::string, std::string> expected = {{kPostScript, run.read_file(kPostScript)}};
  EXPECT_EQ(plot_files(run), expected);
  const std::string& ps = expected.begin()->second;
  if (c.mode == 0444) {
    EXPECT_EQ(ps, kEarlierPlot);
    EXPECT_EQ(occurrences(r.transcript, "\n *** The PostScript file " + kPostScript +
                                            " cannot be created: Permission denied ***\n"),
              1u)
        << r.transcript;
    EXPECT_EQ(occurrences(r.transcript, "PostScript"), 1u) << r.transcript;
  } else {
    EXPECT_TRUE(ps.starts_with("%!PS") && ps.ends_with("%%EOF\n") && ps != kEarlierPlot);
    EXPECT_EQ(occurrences(r.transcript, "\n Plot saved in PostScript file: " + kPostScript), 1u)
        << r.transcript;
  }
  if (c.linked) {
    EXPECT_EQ(run.read_file("other.ps"), ps);
  }
}

// Fault mended: a save renamed its new file over the earlier one, which replaced a file that
// the user may not write (mode 0444), cut it from its other links and gave it the saver as its
// owner. A file with other links is written in place and keeps them.
TEST(GridclipPlots, SaveKeepsTheLinksOfItsFile) { expect_save_keeps_its_file(kLinkedFile); }

// The same fault: a file the user may not write is refused, as before saves were renamed into
// place, and it stays as it was; a file of another owner is written in place and keeps its
// owner, and so is a file in a folder that takes no new file. No other file is left.
TEST(GridclipPlots, SaveKeepsTheOwnerAndProtectionOfItsFile) {
  if (const std::string why = harness::second_user_unavailable(); !why.empty()) GTEST_SKIP() << why;
  const KeptFile cases[] = {
      {"a file the user may not write", true, 0444, false, false, 0},
      {"a file of another owner", false, 0640, true, false, 0},
      kFileInAClosedFolder,
  };
  for (const KeptFile& c : cases) expect_save_keeps_its_file(c);
}

// Interrupts a save over the earlier file of `c` while it writes: the earlier file is whole.
void expect_interrupted_save_keeps_its_file(const KeptFile& c) {
  SCOPED_TRACE(c.what);
  Session run;
  prepare(run, c);
  const harness::RunResult r = run.run_interrupted(
      script("s\nc"), {"[held in write]", SIGTERM, {}}, std::chrono::seconds(20),
      harness::with_preload({{"DISPLAY", ""}, {"HELD_WRITE", "ExtractedscPDSIRegion"}},
                            HELD_IN_WRITE));
  ::chmod(run.dir().c_str(), 0755);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 128 + SIGTERM) << r.transcript;
  EXPECT_NE(r.transcript.find("[held in write]"), std::string::npos) << r.transcript;
  const std::map<std::string, std::string> kept = {{kPostScript, kEarlierPlot}};
  EXPECT_EQ(plot_files(run), kept);
  if (c.linked) {
    EXPECT_EQ(run.read_file("other.ps"), kEarlierPlot);
  }
}

// A save written in place keeps the earlier bytes until the new ones are whole, and an
// interrupt puts them back: here a file with another link.
TEST(GridclipPlots, InterruptedSaveInPlaceLeavesTheEarlierFileWhole) {
  expect_interrupted_save_keeps_its_file(kLinkedFile);
}

// Fault mended: where no file could be made beside the earlier plot (a folder of mode 0555), the
// save wrote straight into it, and SIGTERM halfway through the write left it cut.
TEST(GridclipPlots, InterruptedSaveInAClosedFolderLeavesTheEarlierFileWhole) {
  if (const std::string why = harness::second_user_unavailable(); !why.empty()) GTEST_SKIP() << why;
  expect_interrupted_save_keeps_its_file(kFileInAClosedFolder);
}

// The PostScript text of a plot, without its creation date.
std::string plot_of(const std::string& ps) {
  const std::size_t at = ps.find("%%CreationDate:");
  return at == std::string::npos ? ps : ps.substr(0, at) + ps.substr(ps.find('\n', at));
}

// Fault mended: saving the second plot of a region wrote the first plot's file name again and
// replaced that file. Each save of a run keeps its own file, the first one under the plot's
// own name and each later one under that name numbered from 2, and the console names each.
TEST(GridclipPlots, LaterSavesDoNotReplaceEarlierSavedFiles) {
  const auto saved_alone = [](const std::string& menu, const std::string& second) {
    Session run;
    run.install(small_region_atlas());
    EXPECT_EQ(run.run(script(menu, second), std::chrono::seconds(20), {{"DISPLAY", ""}}).exit_code,
              0);
    return plot_of(run.read_file(kPostScript));
  };
  const std::string first_plot = saved_alone("s\nc", "c");
  const std::string second_plot = saved_alone("c", "s\nc");
  ASSERT_NE(first_plot, second_plot);

  Session run;
  run.install(small_region_atlas());
  const harness::RunResult r =
      run.run(script("s\ns\nc", "s\nc"), std::chrono::seconds(20), {{"DISPLAY", ""}});
  EXPECT_EQ(r.exit_code, 0) << r.transcript;
  const std::string names[] = {kPostScript, "ExtractedscPDSIRegion:R_AVG.txt_2.ps",
                               "ExtractedscPDSIRegion:R_AVG.txt_3.ps"};
  EXPECT_EQ(plot_of(run.read_file(names[0])), first_plot);
  EXPECT_EQ(plot_of(run.read_file(names[1])), first_plot);
  EXPECT_EQ(plot_of(run.read_file(names[2])), second_plot);
  for (const std::string& name : names) {
    EXPECT_EQ(occurrences(r.transcript, "\n\n Plot saved in PostScript file: " + name + "\n"), 1u)
        << r.transcript;
  }
  EXPECT_EQ(occurrences(r.transcript, "PostScript"), 3u) << r.transcript;
}

}  // namespace
