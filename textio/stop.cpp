// Program stop: thrown, and caught at the top of each program.
#include "textio/io.h"

namespace textio {

void stop(std::string_view text) { throw ProgramStop{std::string(text)}; }

}  // namespace textio
