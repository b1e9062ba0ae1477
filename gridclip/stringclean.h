// `stringclean`: squeezes the blanks out of a text (the plot title becomes a file name).
#pragma once

#include <span>

namespace gridclip {

// Packs the non-blank characters of text to the front, in their order, and fills the rest
// with blanks.
void stringclean(std::span<char> text);

}  // namespace gridclip
