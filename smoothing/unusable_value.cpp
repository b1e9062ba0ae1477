// Refusal of a number in an input file that the programs cannot compute with.
#include "smoothing/unusable_value.h"

#include <cmath>
#include <string>

#include "textio/io.h"

namespace smoothing {

namespace {

// The number as the user would write it: NaN and the infinities by name, others in E form.
textio::Text value_text(double value) {
  textio::Text text(12);
  if (std::isnan(value)) {
    text = "NaN";
  } else if (std::isinf(value)) {
    text = value > 0 ? "Infinity" : "-Infinity";
  } else {
    textio::write_buffer(text, "(1pe12.3)", value);
    text = std::string(text.view().substr(text.view().find_first_not_of(' ')));
  }
  return text;
}

[[noreturn]] void refuse(const ValuePlace& place, double value, std::string_view why) {
  textio::write(textio::kConsole, "(/1x,'*** ',a,', record ',i0,', ',a,': ',a,1x,a,' ***')",
                place.file, place.record, place.series, value_text(value).trimmed(), why);
  textio::stop_failed(" ");
}

}  // namespace

void refuse_not_finite(const ValuePlace& place, double value) {
  refuse(place, value, "is not a finite number");
}

void refuse_out_of_range(const ValuePlace& place, double value) {
  refuse(place, value, "is out of range");
}

}  // namespace smoothing
