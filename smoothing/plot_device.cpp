// The PLplot device for a plot keyword, and the check of the display that DISPLAY names.
#include "smoothing/plot_device.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "smoothing/plot_cycle.h"
#include "smoothing/plot_guard.h"
#include "smoothing/plot_report.h"

namespace smoothing {

namespace {

// The window device works until it fails once; then the plots of the run go to no device.
// Checked again when DISPLAY names another display (the connection of the one before is left
// open and unused).
enum class Window { Unchecked, Usable, Failed };
Window window_state = Window::Unchecked;
std::string checked_display;
XConnection asking;                         // the checked connection of the display in use
std::vector<XConnection> earlier_displays;  // those of displays that DISPLAY named before

// Whether the display named in DISPLAY opens and its server answers (checked once, then
// remembered); otherwise one message names it.
bool window_usable() {
  const char* name = std::getenv("DISPLAY");
  if (checked_display != name) {
    checked_display = name;
    window_state = Window::Unchecked;
    if (asking.display != nullptr) earlier_displays.push_back(asking);
    asking = {};
  }
  if (window_state == Window::Unchecked) {
    const Opening opening = open_x_connection(checked_display, asking);
    if (opening == Opening::Opened) {
      guard_x_connections();
      window_state = Window::Usable;
    } else {
      window_state = Window::Failed;
      report_display(opening == Opening::NoAnswer ? "does not answer" : "cannot be opened",
                     "the plots are not shown");
    }
  }
  return window_state == Window::Usable;
}

}  // namespace

std::string plot_device(std::string_view keyword) {
  if (keyword != kScreenDevice) return std::string(keyword);
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return std::string(kNoDevice);
  return std::string(window_usable() ? kWindowDevice : kNoDevice);
}

const XConnection& plot_window_server() { return asking; }

void give_up_plot_window() { window_state = Window::Failed; }

void report_display(std::string_view what, std::string_view outcome) {
  report_plot_problem("*** The X display \"" + checked_display + "\" named by DISPLAY " +
                      std::string(what) + ": " + std::string(outcome) + " ***");
}

}  // namespace smoothing
