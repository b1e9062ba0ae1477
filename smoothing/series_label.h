// How the programs name a series of a series table to the user: "series 2 (TRW)".
#pragma once

#include <cstdint>
#include <string>

#include "textio/text.h"

namespace smoothing {

// "series <number>" with the series' name in parentheses when it has one; number is 1-based.
inline std::string series_label(std::int32_t number, const textio::Text& name) {
  std::string label = "series " + std::to_string(number);
  if (!name.is_blank()) label += " (" + std::string(name.trimmed()) + ")";
  return label;
}

}  // namespace smoothing
