// Captures what kernel routines write to the output listing (unit 6) and the console.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "textio/io.h"

namespace tavik_test {

// Connects unit 6 to a fresh temporary file and the console to string streams (console
// input: `console_input`) for the lifetime of the object.
class ListingCapture {
 public:
  explicit ListingCapture(const std::string& console_input = "")
      : in_(console_input),
        path_(std::filesystem::temp_directory_path() /
              ("tavik_kernel_listing_" + std::to_string(::getpid()) + "_" +
               std::to_string(counter_++) + ".txt")) {
    textio::set_console(in_, out_, false);
    textio::open(kUnit, path_.string(), textio::OpenStatus::Unknown);
  }
  ~ListingCapture() {
    textio::reset_units();
    textio::set_console(std::cin, std::cout, false);
    std::filesystem::remove(path_);
  }
  ListingCapture(const ListingCapture&) = delete;
  ListingCapture& operator=(const ListingCapture&) = delete;

  // The listing so far (the unit is flushed and closed; later writes would fail).
  std::string listing() {
    textio::close(kUnit);
    std::ifstream f(path_);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string console() const { return out_.str(); }

  static constexpr int kUnit = 6;

 private:
  std::istringstream in_;
  std::ostringstream out_;
  std::filesystem::path path_;
  static inline int counter_ = 0;
};

}  // namespace tavik_test
