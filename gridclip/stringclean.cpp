// `stringclean`: the non-blank characters of a text moved to its front.
#include "gridclip/stringclean.h"

#include <algorithm>

namespace gridclip {

void stringclean(std::span<char> text) {
  const auto end = std::stable_partition(text.begin(), text.end(), [](char c) { return c != ' '; });
  std::fill(end, text.end(), ' ');
}

}  // namespace gridclip
