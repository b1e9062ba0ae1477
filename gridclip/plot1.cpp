// `plot1` of gridclip, described for the plot adapter, and its plot options menu.
#include "gridclip/plot1.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "gridclip/stringclean.h"
#include "textio/io.h"

namespace gridclip {

namespace {

std::vector<double> as_doubles(std::span<const float> y) {
  return std::vector<double>(y.begin(), y.end());
}

// Columns 1-5 of a legend decide whether it is drawn.
bool legend_shown(const textio::Text& legend) {
  return legend.sub(0, 4).find_first_not_of(' ') != std::string_view::npos;
}

// The names of the PostScript files that saves of this run have written.
std::set<std::string>& names_saved_in_this_run() {
  static std::set<std::string> names;
  return names;
}

// The name a save writes: the plot's own PostScript name, unless an earlier save of this run
// wrote that file; then the first of the names with "_2", "_3", ... before ".ps" that no save
// of this run has written. So a save never replaces a file that this run saved before.
std::string save_name(const std::string& name) {
  const std::set<std::string>& taken = names_saved_in_this_run();
  if (!taken.contains(name)) return name;
  const std::size_t dot = name.ends_with(".ps") ? name.size() - 3 : name.size();
  for (int n = 2;; ++n) {
    std::string numbered = name.substr(0, dot) + "_" + std::to_string(n) + name.substr(dot);
    if (!taken.contains(numbered)) return numbered;
  }
}

// [s]ave: the plot drawn once more into its PostScript file; the console names the file
// written (a file that cannot be written is reported by the plot adapter instead).
void save(const Plot1Data& plot) {
  const std::string name = save_name(postscript_name(plot.title));
  if (!smoothing::run_plot_cycle(describe_plot1(plot, smoothing::kPostScriptDevice, name))) {
    return;
  }
  names_saved_in_this_run().insert(name);
  textio::write(textio::kConsole, "(/1x,'Plot saved in PostScript file: ',a)", name);
}

}  // namespace

YRange plot1_y_range(const Plot1Data& plot) {
  float ymin = 100000.0f;
  float ymax = -100000.0f;
  for (std::span<const float> y : {plot.y1, plot.y2}) {
    for (float v : y) {
      if (v > ymax) ymax = v;
      if (v < ymin) ymin = v;
    }
  }
  if (ymax < ymin) ymin = ymax = 0.0f;  // nothing to plot
  // A tenth of the whole part of the range, in whole units: ranges below 10 get no margin.
  const auto margin =
      static_cast<float>(std::trunc(std::trunc(static_cast<double>(ymax - ymin)) / 10.0));
  float top = ymax + margin;
  float bottom = ymin - margin;
  if (plot.axis_mode == 1) {
    const float t = std::fabs(bottom) > top ? std::fabs(bottom) : top;
    bottom = -t;
    top = t;
  } else if (plot.axis_mode == 0) {
    bottom = 0.0f;
  }
  return {bottom, top};
}

smoothing::PlotDescription describe_plot1(const Plot1Data& plot, std::string_view device,
                                          const std::string& file_name) {
  using namespace smoothing;
  std::vector<double> x(plot.years.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = static_cast<double>(static_cast<float>(plot.years[i]));
  }
  const YRange y = plot1_y_range(plot);
  PlotDescription d;
  d.device = std::string(device);
  d.file_name = file_name;
  d.frame.xmin = x.empty() ? 0.0 : x.front();
  d.frame.xmax = x.empty() ? 0.0 : x.back();
  d.frame.ymin = static_cast<double>(y.bottom);
  d.frame.ymax = static_cast<double>(y.top);
  d.frame.just = 0;
  d.frame.axis = 0;

  // The reference line, with the axis mode as its pen width.
  d.steps.push_back(SetWidth{static_cast<double>(plot.axis_mode)});
  d.steps.push_back(DrawCurve{x, as_doubles(plot.reference)});
  d.steps.push_back(SetFont{1});
  d.steps.push_back(SetWidth{1.0});
  d.steps.push_back(
      DrawLabels{std::string(plot.x_label.trimmed()), std::string(plot.y_label.trimmed()), " "});
  d.steps.push_back(DrawSideText{"b", -35.5, 0.5, 0.5, std::string(plot.title.trimmed())});

  d.steps.push_back(SetStyle{1});
  d.steps.push_back(SetPen{kPenBlack});
  d.steps.push_back(SetWidth{static_cast<double>(plot.width1)});
  d.steps.push_back(DrawCurve{x, as_doubles(plot.y1)});
  d.steps.push_back(SetWidth{1.0});
  if (legend_shown(plot.legend1)) {
    d.steps.push_back(DrawSideText{"b", -33.75, 0.06, 0.0, std::string(plot.legend1.trimmed())});
  }

  d.steps.push_back(SetPen{kPenRed});
  d.steps.push_back(SetWidth{static_cast<double>(plot.width2)});
  if (!plot.y2.empty()) d.steps.push_back(DrawCurve{x, as_doubles(plot.y2)});
  d.steps.push_back(SetWidth{1.0});
  if (legend_shown(plot.legend2)) {
    d.steps.push_back(DrawSideText{"b", -33.75, 0.55, 0.0, std::string(plot.legend2.trimmed())});
  }
  return d;
}

std::string postscript_name(const textio::Text& title) {
  textio::Text name(60);
  name = title.view();
  stringclean(std::span<char>(name.data(), name.size()));
  // ".ps" goes into the three columns after the last non-blank character.
  return std::string(name.trimmed()) + ".ps";
}

void plot1(const Plot1Data& plot) {
  smoothing::run_plot_cycle(describe_plot1(plot, smoothing::kScreenDevice, ""));
  for (;;) {
    textio::Text answer(2, "C ");
    textio::write(textio::kConsole, "(/1x,'|************* plot options menu ***************|')");
    textio::write(textio::kConsole, "(1x,'|-----------------------------------------------|')");
    textio::write(textio::kConsole, "(1x,'|       [s]ave   <[c]ontinue>   [r]eplot        |')");
    textio::write(textio::kConsole, "(1x,'|_______________________________________________|')");
    textio::write(textio::kConsole, "(/1x,' enter option number > ',$)");
    textio::read(textio::kConsole, "(a1)", answer);
    if (answer[0] == 'S' || answer[0] == 's') {
      save(plot);
    } else if (answer[0] == 'R' || answer[0] == 'r') {
      smoothing::run_plot_cycle(describe_plot1(plot, smoothing::kScreenDevice, ""));
    } else {
      return;
    }
  }
}

}  // namespace gridclip
