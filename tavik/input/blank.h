// `blank`: fills a blank-padded text with blanks (shared by tavik, gridclip and untabber).
#pragma once

#include <span>

#include "textio/text.h"

namespace tavik {

// Stores a blank into every character of `text`; a text of length 0 is left unchanged.
void blank(std::span<char> text);
void blank(textio::Text& text);

}  // namespace tavik
