// End of a run: the result files of the reconstructions, rescaled to the calibration moments;
// with prewhitened predictands first the white ones, then the reddened ones (their own AR
// models removed, the predictands' AR models put back, verified again).
#pragma once

#include "tavik/driver/calibrated_run.h"
#include "tavik/driver/models.h"

namespace tavik {

// Rescales columns 0..n_models-1 of the reconstruction matrix over every predictor year to the
// calibration moments: (value - recon mean) / recon sd x actual sd + actual mean. A
// reconstruction constant over the calibration years (sd 0) is moved to the actual mean only.
void rescale_reconstructions(ModelResults& m, int n_years);

// Reddens the reconstructions (and the actual predictands), verifies them and prints their
// tables: steps between the white and the reddened result files.
void redden_and_verify(CalibratedRun& run, ModelResults& m);

// Writes the result files and ends the run with its stop text ("Finished with reddened tavikOSX
// reconstructions" or "Finished with non-prewhitened tavikOSX reconstructions").
[[noreturn]] void end_of_run(CalibratedRun& run, ModelResults& m);

}  // namespace tavik
