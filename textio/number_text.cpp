// How a message shows what it quotes of a file: a number (the infinities and NaN by name,
// others under a format) or a text (its control characters as escapes).
#include "textio/number_text.h"

#include <cmath>

#include "textio/io.h"

namespace textio {

namespace {

template <class Real>
std::string edited(Real value, std::string_view fmt) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  Text field(64);
  write_buffer(field, fmt, value);
  const std::string_view text = field.trimmed();
  const std::size_t first = text.find_first_not_of(' ');
  return std::string(first == std::string_view::npos ? std::string_view() : text.substr(first));
}

}  // namespace

std::string number_text(float value, std::string_view fmt) { return edited(value, fmt); }
std::string number_text(double value, std::string_view fmt) { return edited(value, fmt); }

std::string quoted_text(std::string_view text, char quote) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string q;
  q.reserve(text.size() + 2);
  q.push_back(quote);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) {
      q += "\\0";
    } else if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
      q += "\\x";
      q.push_back(kHex[byte >> 4U]);
      q.push_back(kHex[byte & 0xFU]);
    } else {
      q.push_back(c);
    }
  }
  q.push_back(quote);
  return q;
}

}  // namespace textio
