// How a message shows a number read from a file: the infinities and NaN by name, others
// under a format.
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

}  // namespace textio
