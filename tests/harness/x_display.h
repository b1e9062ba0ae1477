// X displays of the plot tests: the name of a display that nothing serves.
#pragma once

#include <filesystem>
#include <string>

namespace x_display {

// ":N" for the first N from 99 on whose local X socket does not exist: a display that does
// not answer, as a stale forwarded display.
inline std::string absent_display() {
  for (int n = 99;; ++n) {
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
      return ":" + std::to_string(n);
    }
  }
}

}  // namespace x_display
