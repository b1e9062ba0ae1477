// plot1's y range, its described plot, the PostScript file name and the plot texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "gridclip/plot1.h"
#include "gridclip/region_plots.h"
#include "gridclip/stringclean.h"

namespace {

using gridclip::Plot1Data;

// One input of plot1_y_range and the exact range expected from it; the two series may be empty or
// hold NaN.
struct RangeCase {
  std::vector<float> y1, y2;
  int axis_mode;
  float bottom, top;
};

TEST(Plot1, YRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In the margin cases the data run from -40 to 12 and widen by 5 to -45 and 17. Mode 2 keeps
  // these ends, while mode 1 takes the larger magnitude, 45, on both sides.
  const std::vector<RangeCase> cases = {
      {{-2.3f, 1.0f}, {0.5f, 1.9f}, 1, -2.3f, 2.3f},      // no margin below 10, symmetric
      {{0.4f, 1.2f}, {0.8f, 0.9f}, 0, 0.0f, 1.2f},        // from 0
      {{-40.0f, 12.0f}, {0.0f, 3.0f}, 1, -45.0f, 45.0f},  // margin 5
      {{-40.0f, 12.0f}, {0.0f, 3.0f}, 2, -45.0f, 17.0f},  // the data range
      {{1.0f, nan}, {nan, 3.0f}, 2, 1.0f, 3.0f},          // NaN passed over
      {{}, {}, 1, 0.0f, 0.0f},                            // nothing to plot
  };
  for (const RangeCase& c : cases) {
    Plot1Data p;
    p.y1 = c.y1;
    p.y2 = c.y2;
    p.axis_mode = c.axis_mode;
    const gridclip::YRange r = gridclip::plot1_y_range(p);
    // Compared exactly, as the expected limits are float values too. A NaN that reached the range
    // would fail here, since NaN equals nothing.
    EXPECT_EQ(r.bottom, c.bottom) << c.axis_mode;
    EXPECT_EQ(r.top, c.top) << c.axis_mode;
  }
}

TEST(Plot1, PostScriptNameIsTheTitleWithoutBlanks) {
  // The name sits in a text of 80 characters, so the title is compared trimmed and the file name
  // must not carry the padding.
  textio::Text average(80, "Spain_AVG.txt");
  const textio::Text title = gridclip::plot_title(average);
  EXPECT_EQ(title.trimmed(), "Extracted scPDSI Region: Spain_AVG.txt");
  EXPECT_EQ(gridclip::postscript_name(title), "ExtractedscPDSIRegion:Spain_AVG.txt.ps");
  // A region name using all 20 characters, with blanks inside and at its end: every blank goes,
  // also the one before _AVG.
  const textio::Text longest =
      gridclip::plot_title(textio::Text(80, "Central Europe Alps _AVG.txt"));
  EXPECT_EQ(gridclip::postscript_name(longest),
            "ExtractedscPDSIRegion:CentralEuropeAlps_AVG.txt.ps");
}

TEST(Plot1, Stringclean) {
  // The length is kept: three letters move to the front and the five blanks follow them, eight
  // characters as before.
  std::string s = " a b  c ";
  gridclip::stringclean(s);
  EXPECT_EQ(s, "abc     ");
  std::string blank = "   ";
  gridclip::stringclean(blank);
  EXPECT_EQ(blank, "   ");
}

TEST(Plot1, SmoothingLegend) {
  EXPECT_EQ(gridclip::smoothing_legend(20).view(), "   Spline in Yrs:  20               ");
  // The number has four columns; five digits do not fit and become four asterisks, so the text
  // after them does not shift.
  EXPECT_EQ(gridclip::smoothing_legend(12345).view(), "   Spline in Yrs:****               ");
}

// The steps of one pass: the reference line with the axis mode as pen width, labels and title,
// the first series in black, the second in red, each legend only when columns 1-5 hold text.
TEST(Plot1, DescribedPass) {
  using namespace smoothing;
  const std::vector<float> y1 = {1.0f, 2.0f, 3.0f};
  const std::vector<float> y2 = {1.5f, 2.0f, 2.5f};
  const std::vector<float> zero(3, 0.0f);
  const std::vector<std::int32_t> years = {1901, 1902, 1903};
  Plot1Data p;
  p.y1 = y1;
  p.y2 = y2;
  p.years = years;
  p.reference = zero;
  p.x_label = "Years";
  p.y_label = "scPDSI";
  p.title = "Extracted scPDSI Region: Spain_AVG.txt";
  p.legend1 = "     ";  // nothing in columns 1-5: not drawn
  p.legend2 = "   Spline in Yrs:  10";
  p.width1 = 1;
  // Differs from width1, so the width checked at step 12 can only match the second series.
  p.width2 = 3;
  p.axis_mode = 0;
  const PlotDescription d = gridclip::describe_plot1(p, kPostScriptDevice, "f.ps");
  EXPECT_EQ(d.device, "psc");
  EXPECT_EQ(d.file_name, "f.ps");
  EXPECT_EQ(d.frame.xmin, 1901.0);
  EXPECT_EQ(d.frame.xmax, 1903.0);
  // Axis mode 0 starts the range at 0 although the smallest value is 1.0; the top is the largest
  // value of both series.
  EXPECT_EQ(d.frame.ymin, 0.0);
  EXPECT_EQ(d.frame.ymax, 3.0);
  // Stops the test on a wrong count, because the checks below index the steps. A drawn first
  // legend would add steps and move the later ones.
  ASSERT_EQ(d.steps.size(), 16u);
  // The width is axis_mode, here 0, not width1 or width2.
  EXPECT_EQ(std::get<SetWidth>(d.steps[0]).width, 0.0);
  EXPECT_EQ(std::get<DrawCurve>(d.steps[1]).y, std::vector<double>(3, 0.0));
  const auto& labels = std::get<DrawLabels>(d.steps[4]);
  EXPECT_EQ(labels.x_label, "Years");
  EXPECT_EQ(labels.y_label, "scPDSI");
  const auto& title = std::get<DrawSideText>(d.steps[5]);
  EXPECT_EQ(title.disp, -35.5);
  EXPECT_EQ(title.text, "Extracted scPDSI Region: Spain_AVG.txt");
  EXPECT_EQ(std::get<SetPen>(d.steps[7]).colour, kPenBlack);
  EXPECT_EQ(std::get<DrawCurve>(d.steps[9]).y, (std::vector<double>{1.0, 2.0, 3.0}));
  EXPECT_EQ(std::get<SetPen>(d.steps[11]).colour, kPenRed);
  EXPECT_EQ(std::get<SetWidth>(d.steps[12]).width, 3.0);
  EXPECT_EQ(std::get<DrawCurve>(d.steps[13]).x, (std::vector<double>{1901.0, 1902.0, 1903.0}));
  // The last step is the second legend: its columns 1-5 hold three blanks and Sp, which counts as
  // text.
  const auto& legend = std::get<DrawSideText>(d.steps[15]);
  EXPECT_EQ(legend.pos, 0.55);
  EXPECT_EQ(legend.text, "   Spline in Yrs:  10");
}

}  // namespace
