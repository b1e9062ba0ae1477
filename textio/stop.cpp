// Program stop: thrown, and caught at the top of each program.
#include "textio/io.h"

namespace textio {

void stop(std::string_view text) { throw ProgramStop{std::string(text), StopKind::Done}; }

void stop_failed(std::string_view text) {
  throw ProgramStop{std::string(text), StopKind::Failed};
}

}  // namespace textio
