// Statistics without a value: the blank field such a statistic is listed in.
#include "tavik/kernel/undefined_statistic.h"

#include "textio/io.h"

namespace tavik {

textio::Text statistic_field(std::size_t width, std::string_view fmt, float value, bool defined) {
  textio::Text field(width);
  if (defined) textio::write_buffer(field, fmt, value);
  return field;
}

}  // namespace tavik
