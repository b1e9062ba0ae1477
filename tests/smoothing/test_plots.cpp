// The plot routines of curvefilt and curvestab as described plots, the device choice of the
// plot adapter, and whole plot cycles on the null, PostScript and X window devices.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "console_capture.h"
#include "smoothing/plot_cycle.h"
#include "smoothing/series_plot.h"
#include "textio/text.h"
#include "x_display.h"

// After GoogleTest: Xlib's macros (None, Bool, ...) would clash with names in its headers.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using smoothing::PlotDescription;

// The curves of a plot with the pen and width in force when each is drawn.
struct DrawnCurve {
  int pen;
  double width;
  std::vector<double> x, y;
};
std::vector<DrawnCurve> curves_of(const PlotDescription& plot) {
  std::vector<DrawnCurve> out;
  int pen = smoothing::kPenBlack;
  double width = 1.0;
  for (const smoothing::PlotStep& step : plot.steps) {
    if (const auto* s = std::get_if<smoothing::SetPen>(&step)) pen = s->colour;
    if (const auto* s = std::get_if<smoothing::SetWidth>(&step)) width = s->width;
    if (const auto* s = std::get_if<smoothing::DrawCurve>(&step)) {
      out.push_back({pen, width, s->x, s->y});
    }
  }
  return out;
}
const smoothing::DrawLabels& labels_of(const PlotDescription& plot) {
  for (const smoothing::PlotStep& step : plot.steps) {
    if (const auto* s = std::get_if<smoothing::DrawLabels>(&step)) return *s;
  }
  throw std::runtime_error("no labels");
}

const textio::Text kTitle(20, "Spruce site 12");

TEST(Curvefilt, PlotRangeSpansSeriesAndSplineOnly) {
  const std::vector<float> y1 = {2, 5, 3}, y2 = {2.5, 3.5, 3}, y3 = {-40, -40, -40};
  const PlotDescription plot =
      smoothing::curvefilt::describe_plot1(y1, y2, y3, 3, 1950, kTitle, 'n');
  EXPECT_EQ(plot.device, "Mac1");
  EXPECT_EQ(plot.frame.xmin, 1950.0);
  EXPECT_EQ(plot.frame.xmax, 1952.0);
  EXPECT_EQ(plot.frame.ymin, 2.0);
  EXPECT_EQ(plot.frame.ymax, 5.0);
  EXPECT_EQ(plot.frame.just, 0);
  EXPECT_EQ(plot.frame.axis, 2);
  EXPECT_EQ(labels_of(plot).x_label, "Years");
  EXPECT_EQ(labels_of(plot).y_label, "Original Data Units");
  EXPECT_EQ(labels_of(plot).title, "Spruce site 12");
  const std::vector<DrawnCurve> curves = curves_of(plot);
  ASSERT_EQ(curves.size(), 3u);
  EXPECT_EQ(curves[0].pen, smoothing::kPenRed);
  EXPECT_EQ(curves[0].width, 1.0);
  EXPECT_EQ(curves[1].pen, smoothing::kPenBlue);
  EXPECT_EQ(curves[1].width, 2.0);
  EXPECT_EQ(curves[2].pen, smoothing::kPenBlack);
  EXPECT_EQ(curves[2].width, 2.0);
  EXPECT_EQ(curves[0].x, (std::vector<double>{1950, 1951, 1952}));
  EXPECT_EQ(curves[2].y, (std::vector<double>{-40, -40, -40}));
}

TEST(Curvefilt, StandardScoresGetARangeSymmetricAboutZero) {
  struct Case {
    std::vector<float> y1, y2;
    double ymin, ymax;
  };
  const Case cases[] = {
      {{-1.0f, 2.0f}, {0.0f, 0.5f}, -2.0, 2.0},  // the top is wider
      {{-3.0f, 1.0f}, {0.0f, 0.5f}, -3.0, 3.0},  // the bottom is wider
      {{0.5f, 1.0f}, {0.75f, 0.8f}, -1.0, 1.0},  // all above zero
  };
  for (const Case& c : cases) {
    const std::vector<float> zeros(c.y1.size(), 0.0f);
    const PlotDescription plot =
        smoothing::curvefilt::describe_plot1(c.y1, c.y2, zeros, 2, 1900, kTitle, 'y');
    EXPECT_EQ(plot.frame.ymin, c.ymin);
    EXPECT_EQ(plot.frame.ymax, c.ymax);
    EXPECT_EQ(labels_of(plot).y_label, "Standard Normal Deviates");
  }
}

TEST(Curvestab, FixedRangeThinPensAndNoMeanLine) {
  const std::vector<float> y1 = {20, -20, 1}, y2 = {1, 2, 3};
  const std::vector<float> no_line = {smoothing::kNoMeanLine, 4, 4};
  const std::vector<float> line = {4, 4, 4};
  PlotDescription plot =
      smoothing::curvestab::describe_plot1(y1, y2, no_line, 3, 1800, kTitle, 'n');
  EXPECT_EQ(plot.frame.ymin, -6.0);
  EXPECT_EQ(plot.frame.ymax, 6.0);
  std::vector<DrawnCurve> curves = curves_of(plot);
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].pen, smoothing::kPenRed);
  EXPECT_EQ(curves[1].pen, smoothing::kPenBlue);
  EXPECT_EQ(curves[1].width, 1.0);

  plot = smoothing::curvestab::describe_plot1(y1, y2, line, 3, 1800, kTitle, 'n');
  curves = curves_of(plot);
  ASSERT_EQ(curves.size(), 3u);
  EXPECT_EQ(curves[2].pen, smoothing::kPenBlack);
  EXPECT_EQ(curves[2].width, 1.0);
}

TEST(Curvestab, TitlesAreTheFirstTenLettersAndTheStage) {
  textio::Text name(20, "Abcdefghijklmnop");
  const std::vector<float> y = {1, 2};
  for (const char* stage : {"  original", " detrended", "stabilized"}) {
    smoothing::curvestab::set_stage(name, stage);
    EXPECT_EQ(labels_of(smoothing::curvestab::describe_plot1(y, y, y, 2, 1900, name, 'n')).title,
              std::string("Abcdefghij") + stage);
  }
}

// Environment for one test: DISPLAY set to a value (or removed), restored afterwards.
class DisplayVariable {
 public:
  explicit DisplayVariable(const char* value) {
    if (const char* old = std::getenv("DISPLAY")) saved_ = old;
    if (value != nullptr) {
      ::setenv("DISPLAY", value, 1);
    } else {
      ::unsetenv("DISPLAY");
    }
  }
  ~DisplayVariable() {
    if (saved_) {
      ::setenv("DISPLAY", saved_->c_str(), 1);
    } else {
      ::unsetenv("DISPLAY");
    }
  }

 private:
  std::optional<std::string> saved_;
};

// The plot window is the X window device only when the display named by DISPLAY opens.
TEST(PlotAdapter, PlotWindowIsTheXWindowOnlyWithADisplay) {
  {
    DisplayVariable display(x_display::absent_display().c_str());
    EXPECT_EQ(smoothing::plot_device("Mac1"), "null");
    EXPECT_EQ(smoothing::plot_device("psc"), "psc");
  }
  {
    DisplayVariable display("");
    EXPECT_EQ(smoothing::plot_device("Mac1"), "null");
  }
  {
    DisplayVariable display(nullptr);
    EXPECT_EQ(smoothing::plot_device("Mac1"), "null");
  }
}

TEST(PlotAdapter, CyclesRunOnTheNullDeviceAndWritePostScript) {
  DisplayVariable display(nullptr);
  const std::vector<float> y1 = {1, 3, 2, 5}, y2 = {1.5, 2, 3, 4}, y3 = {2.75, 2.75, 2.75, 2.75};
  PlotDescription plot = smoothing::curvefilt::describe_plot1(y1, y2, y3, 4, 1990, kTitle, 'n');
  smoothing::run_plot_cycle(plot);  // null device: returns at once
  smoothing::run_plot_cycle(plot);  // and again: each cycle is complete

  const fs::path file =
      fs::temp_directory_path() / ("plot_cycle_" + std::to_string(::getpid()) + ".ps");
  plot.device = std::string(smoothing::kPostScriptDevice);
  plot.file_name = file.string();
  plot.steps.push_back(smoothing::SetFont{1});
  plot.steps.push_back(smoothing::DrawSideText{"b", -3.0, 0.5, 0.5, "side text"});
  smoothing::run_plot_cycle(plot);
  std::ifstream in(file);
  std::string first_line;
  std::getline(in, first_line);
  EXPECT_EQ(first_line.rfind("%!PS", 0), 0u) << first_line;
  fs::remove(file);
}

// A display whose server accepts the connection and never answers (a stopped server): the
// check gives up after a bounded wait, names the display once, and the plots go to no device.
// A server that answers gets the plot window.
TEST(PlotAdapter, StoppedXServerIsNotWaitedFor) {
  x_display::XServer server;
  if (!server.running()) {
    GTEST_SKIP() << "Xvfb is missing or does not start: this case needs a real X server";
  }
  {
    DisplayVariable display(server.name().c_str());
    EXPECT_EQ(smoothing::plot_device("Mac1"), "xwin");
  }
  x_display::XServer stopped;
  ASSERT_TRUE(stopped.running());
  stopped.stop();
  DisplayVariable display(stopped.name().c_str());
  smoothing_test::ConsoleCapture console;
  EXPECT_EQ(smoothing::plot_device("Mac1"), "null");
  EXPECT_EQ(smoothing::plot_device("Mac1"), "null");
  EXPECT_EQ(console.output(), "\n *** The X display \"" + stopped.name() +
                                  "\" named by DISPLAY does not answer: the plots are not "
                                  "shown ***\n");
}

// Stops an X server as soon as a window is mapped on it: the plot window opening.
class StopServerAtFirstWindow {
 public:
  explicit StopServerAtFirstWindow(const x_display::XServer& server)
      : server_(server), display_(XOpenDisplay(server.name().c_str())) {
    if (display_ == nullptr) return;
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
    thread_ = std::thread([this] { stop_at_map(); });
  }
  ~StopServerAtFirstWindow() {
    if (thread_.joinable()) thread_.join();
  }
  bool watching() const { return display_ != nullptr; }

 private:
  void stop_at_map() {
    pollfd p{ConnectionNumber(display_), POLLIN, 0};
    for (;;) {
      if (XPending(display_) == 0 && ::poll(&p, 1, 20000) != 1) break;  // no window: no stop
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == MapNotify) {
        XCloseDisplay(display_);
        server_.stop();
        return;
      }
    }
    XCloseDisplay(display_);
  }
  const x_display::XServer& server_;
  Display* display_;
  std::thread thread_;
};

// A server that stops answering while the plot window is open: the window is given up after a
// bounded wait, one message names the display, and the plots of the run go to no device.
TEST(PlotAdapter, XServerThatStopsWhileThePlotIsOpenIsGivenUp) {
  XInitThreads();
  x_display::XServer server;
  if (!server.running()) {
    GTEST_SKIP() << "Xvfb is missing or does not start: this case needs a real X server";
  }
  DisplayVariable display(server.name().c_str());
  const std::vector<float> y = {1, 3, 2, 5};
  const PlotDescription plot = smoothing::curvefilt::describe_plot1(y, y, y, 4, 1990, kTitle, 'n');
  smoothing_test::ConsoleCapture console;
  {
    StopServerAtFirstWindow stopper(server);
    ASSERT_TRUE(stopper.watching());
    smoothing::run_plot_cycle(plot);
  }
  smoothing::run_plot_cycle(plot);  // no device: returns at once
  EXPECT_EQ(smoothing::plot_device("Mac1"), "null");
  EXPECT_EQ(console.output(), "\n *** The X display \"" + server.name() +
                                  "\" named by DISPLAY stopped answering: the plots are not "
                                  "shown from now on ***\n");
}

// The file size limit of the process for one test (writes beyond it fail with "File too large"
// instead of raising SIGXFSZ), as a disk that fills while a file is written.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

// Fault mended: a PostScript file that could not be written completely was reported but left
// behind, and its first part looked like a plot. It is removed, and the message says so.
// Saves a plot in the PostScript file `file` where files may not grow beyond 1,000 bytes, as on
// a disk that fills; the console output.
std::string save_on_a_full_disk(const fs::path& file) {
  DisplayVariable display(nullptr);
  const std::vector<float> y = {1, 3, 2, 5};
  PlotDescription plot = smoothing::curvefilt::describe_plot1(y, y, y, 4, 1990, kTitle, 'n');
  plot.device = std::string(smoothing::kPostScriptDevice);
  plot.file_name = file.string();
  smoothing_test::ConsoleCapture console;
  const FileSizeLimit limit(1000);
  smoothing::run_plot_cycle(plot);
  return console.output();
}

TEST(PlotAdapter, IncompletePostScriptFileIsRemoved) {
  const fs::path file =
      fs::temp_directory_path() / ("plot_cut_" + std::to_string(::getpid()) + ".ps");
  const std::string output = save_on_a_full_disk(file);
  EXPECT_FALSE(fs::exists(file));
  // Nor the file it was written under until whole.
  EXPECT_FALSE(fs::exists(file.string() + "." + std::to_string(::getpid()) + ".tmp"));
  EXPECT_EQ(output, "\n *** The PostScript file " + file.string() +
                        " could not be written: File too large; the incomplete file is removed "
                        "***\n");
  fs::remove(file);
}

// A file with another link is written in place (a rename would cut the link): a write that
// fails there puts the earlier bytes back, under both names, and the message says so.
TEST(PlotAdapter, FailedSaveInPlacePutsTheEarlierFileBack) {
  const fs::path folder = fs::temp_directory_path() / ("plot_linked_" + std::to_string(::getpid()));
  fs::create_directory(folder);
  const fs::path file = folder / "plot.ps";
  const std::string earlier = "%!PS-Adobe-2.0\n% an earlier plot\n%%EOF\n";
  std::ofstream(file) << earlier;
  ASSERT_EQ(::link(file.c_str(), (folder / "other.ps").c_str()), 0);
  const std::string output = save_on_a_full_disk(file);
  for (const char* name : {"plot.ps", "other.ps"}) {
    std::ifstream in(folder / name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), earlier) << name;
  }
  EXPECT_EQ(fs::hard_link_count(file), 2u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
  EXPECT_EQ(output, "\n *** The PostScript file " + file.string() +
                        " could not be written: File too large; the file keeps its earlier "
                        "contents ***\n");
  fs::remove_all(folder);
}

}  // namespace
