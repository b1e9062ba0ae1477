// The start of a tavik run: banner, output listing, log question, save flag, southern
// hemisphere and title.
#pragma once

#include <cstdint>

#include "textio/text.h"

namespace tavik {

// What the start of a run leaves for the rest of the run (besides the open listing and logs).
struct RunStart {
  textio::Text replay_flag{1};  // "Y"/"y": replay from the old log (unit 10); "N"/"n": new log
  textio::Text save_flag{1};    // "Y", "y", "n" or "N"
  textio::Text sh_answer{1};    // southern-hemisphere tree rings: "Y", "y" or "n"
  std::int32_t sh_set = 0;      // with sh_answer Y or y: 1 predictors, 2 predictands
  textio::Text title{80};
};

// The file names of the run's listing and new answer log (in the working directory).
inline constexpr const char* kListingFile = "tavikOSX_out.txt";
inline constexpr const char* kNewLogFile = "tavikOSX_log.txt";

// Shows the banner and runs the dialogue up to the title. On return the listing (unit 6) and
// the log of the chosen mode (unit 11 new, or unit 10 old) are open.
void start_of_run(RunStart& run);

}  // namespace tavik
