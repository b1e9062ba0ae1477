// The plot adapter: a plot described as data, drawn by one complete PLplot cycle.
//
// Programs say what a plot holds (device, frame, labels, curves, pens); run_plot_cycle()
// draws it. Only the adapter's files in this folder talk to PLplot and Xlib.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace smoothing {

// Colour-map-0 entries the plots use: 1 red and 9 blue keep PLplot's defaults; each cycle
// sets 0 to white (the background) and 15 to black.
inline constexpr int kPenRed = 1;
inline constexpr int kPenBlue = 9;
inline constexpr int kPenBlack = 15;

// The plot window's device keyword, and the colour PostScript file device.
inline constexpr std::string_view kScreenDevice = "Mac1";
inline constexpr std::string_view kPostScriptDevice = "psc";

// Viewport, window and box (plenv): x and y ranges, justification and axis code. A range of
// zero width is drawn one unit wider on either side.
struct PlotFrame {
  double xmin = 0.0;
  double xmax = 1.0;
  double ymin = 0.0;
  double ymax = 1.0;
  int just = 0;
  int axis = 0;
};

// The steps drawn after the frame, in order.
struct SetPen {
  int colour;
};  // plcol0
struct SetWidth {
  double width;
};  // pen width
struct SetStyle {
  int style;
};  // pllsty
struct SetFont {
  int font;
};                   // plfont
struct DrawLabels {  // pllab
  std::string x_label, y_label, title;
};
struct DrawCurve {  // plline
  std::vector<double> x, y;
};
struct DrawSideText {  // plmtex
  std::string side;
  double disp = 0.0, pos = 0.0, just = 0.0;
  std::string text;
};
using PlotStep =
    std::variant<SetPen, SetWidth, SetStyle, SetFont, DrawLabels, DrawCurve, DrawSideText>;

struct PlotDescription {
  std::string device{kScreenDevice};  // "Mac1" (the plot window) or "psc"
  std::string file_name;              // the output file of a file device
  PlotFrame frame;                    // drawn in colour 15
  std::vector<PlotStep> steps;
};

// The PLplot device that a keyword stands for here: "Mac1" is the plot window, which is the X
// window device while the display named in DISPLAY opens, its server answers within a few
// seconds and no plot on it has failed, and the null device (nothing drawn, nothing waited for)
// otherwise; any other keyword is a PLplot device name.
std::string plot_device(std::string_view keyword);

// One plot cycle: device (and file name), colour 0 white and 15 black, white background,
// plinit, one subpage, the frame in colour 15, the steps, plend1. On the plot window it returns
// when the user lets the window go on, or when the display's server stops answering. No plot
// problem ends the run: it is reported on the console and the cycle returns; a PostScript file
// that was not written completely is removed. True when the plot was drawn to its end and, on
// a file device, its file was written completely.
bool run_plot_cycle(const PlotDescription& plot);

}  // namespace smoothing
