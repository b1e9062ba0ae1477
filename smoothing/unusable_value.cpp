// Refusal of a number in an input file that the programs cannot compute with.
#include "smoothing/unusable_value.h"

#include <string>

#include "textio/io.h"
#include "textio/number_text.h"

namespace smoothing {

namespace {

[[noreturn]] void refuse(const ValuePlace& place, double value, std::string_view why) {
  textio::write(textio::kConsole, "(/1x,'*** ',a,', record ',i0,', ',a,': ',a,1x,a,' ***')",
                place.file, place.record, place.series, textio::number_text(value, "(1pe12.3)"),
                why);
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
