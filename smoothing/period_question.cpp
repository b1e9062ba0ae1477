// The spline period questions of curvestab and curvefilt.
#include "smoothing/period_question.h"

#include "textio/io.h"

namespace smoothing {

std::int32_t ask_period(std::string_view prompt_format) {
  std::int32_t period = 0;
  do {
    textio::write(textio::kConsole, prompt_format);
    textio::read_free(textio::kConsole, period);
  } while (period <= 0);
  return period;
}

}  // namespace smoothing
