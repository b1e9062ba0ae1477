// The tavik main program: the flow of one run.
#include "tavik/driver/tavik_run.h"

#include "tavik/driver/start_run.h"
#include "textio/io.h"

namespace tavik {

void tavik_main_program() {
  static RunStart run;  // the run's state lives for the whole run
  start_of_run(run);
  // The data files of the two variable sets come next; until then the run ends here.
  textio::stop(" ");
}

}  // namespace tavik
