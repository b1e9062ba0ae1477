// The PLplot device for a plot keyword: the X window while its display answers, else null.
#pragma once

#include <string_view>

#include "smoothing/x_server.h"

namespace smoothing {

// The PLplot devices that the plot window keyword stands for.
inline constexpr std::string_view kWindowDevice = "xwin";
inline constexpr std::string_view kNoDevice = "null";

// (plot_device(keyword), the choice itself, is declared in plot_cycle.h.)

// The connection on which the plot window's display was checked: the one to ask its server
// while a plot window is open. Valid while plot_device() gives the window device.
const XConnection& plot_window_server();

// Gives the plot window up for the rest of the run (until DISPLAY names another display): the
// later plots go to the null device.
void give_up_plot_window();

// The message on the display named in DISPLAY: what happened, and what follows from it.
void report_display(std::string_view what, std::string_view outcome);

}  // namespace smoothing
