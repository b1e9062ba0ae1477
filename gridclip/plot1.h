// `plot1` of gridclip: a yearly series and its smoothing over a reference line, with the plot
// options menu that saves the plot as PostScript or draws it again.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "smoothing/plot_cycle.h"
#include "textio/text.h"

namespace gridclip {

// What one plot shows. Texts keep their fixed lengths (labels 20, title 60, legends 36).
struct Plot1Data {
  std::span<const float> y1;            // the series, black
  std::span<const float> y2;            // its smoothing, red; empty when there is none
  std::span<const std::int32_t> years;  // the x value of each element
  std::span<const float> reference;     // the reference line, drawn first
  textio::Text x_label{20};
  textio::Text y_label{20};
  textio::Text title{60};
  textio::Text legend1{36};
  textio::Text legend2{36};
  int width1 = 1;
  int width2 = 1;
  int axis_mode = 0;  // 1: y range symmetric about 0; 0: from 0; other: the data range
};

// The y range of the plot: the range of y1 and y2 (values that do not compare are passed
// over) widened by a tenth of its whole part, then made symmetric (axis mode 1) or started
// at 0 (axis mode 0). With no value at all the range is 0 to 0.
struct YRange {
  float bottom;
  float top;
};
YRange plot1_y_range(const Plot1Data& plot);

// One pass of the plot on `device` ("Mac1" or "psc"), `file_name` for a file device.
smoothing::PlotDescription describe_plot1(const Plot1Data& plot, std::string_view device,
                                          const std::string& file_name);

// The PostScript file name: the plot title without its blanks, followed by ".ps".
std::string postscript_name(const textio::Text& title);

// Draws the plot on the screen, then runs the plot options menu until it is left: [s]ave
// draws it once more into the PostScript file and names the file written, [r]eplot once more
// on the screen. A save whose file name an earlier save of the run wrote takes the first free
// name with "_2", "_3", ... before ".ps", so no saved plot is replaced.
void plot1(const Plot1Data& plot);

}  // namespace gridclip
