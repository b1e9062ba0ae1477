// Test helper: the console redirected to strings for the duration of a test.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

#include "textio/io.h"

namespace smoothing_test {

class ConsoleCapture {
 public:
  explicit ConsoleCapture(const std::string& input = "") : in_(input) {
    textio::set_console(in_, out_, true);
  }
  ~ConsoleCapture() {
    textio::reset_units();
    textio::set_console(std::cin, std::cout, false);
  }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  std::string output() {
    textio::flush_all();
    return out_.str();
  }

 private:
  std::istringstream in_;
  std::ostringstream out_;
};

}  // namespace smoothing_test
