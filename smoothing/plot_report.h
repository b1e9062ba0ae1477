// The console line of a plot problem: the plot adapter reports, and the run goes on.
#pragma once

#include <string>

#include "textio/io.h"

namespace smoothing {

inline void report_plot_problem(const std::string& text) {
  textio::write(textio::kConsole, "(/1x,a)", text);
}

}  // namespace smoothing
