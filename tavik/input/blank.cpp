// `blank`: one pass storing a blank into characters 1 to the text's length.
#include "tavik/input/blank.h"

#include <algorithm>

namespace tavik {

void blank(std::span<char> text) { std::fill(text.begin(), text.end(), ' '); }

void blank(textio::Text& text) { blank(std::span<char>(text.data(), text.size())); }

}  // namespace tavik
