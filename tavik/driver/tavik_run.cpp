// The tavik main program: the flow of one run.
#include "tavik/driver/tavik_run.h"

#include "tavik/driver/calibration.h"
#include "tavik/driver/read_sets.h"
#include "tavik/driver/start_run.h"
#include "textio/io.h"

namespace tavik {

void tavik_main_program() {
  // The run's state lives for the whole run (large matrices on the heap, sized to the data).
  static RunStart run;
  static RunSets sets;
  static Calibration cal;
  start_of_run(run);
  read_variable_sets(sets, run);
  calibrate(sets, run, cal);
  // The regression methods come next; until then the run ends after the calibration.
  textio::stop(" ");
}

}  // namespace tavik
