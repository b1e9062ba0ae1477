// tavik's exit statuses: 0 when the run did its job or the user ended it, 3 when a stop ends
// the run early because of its data, its answers or an empty result, 1 on a write error
// (reported once, with its reason, and never followed by a text that says the job was done).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "harness.h"
#include "listing_text.h"
#include "run_series_data.h"

namespace {

using harness::CopyProgram;
using harness::RunResult;
using harness::Sandbox;
using namespace listing_text;

// Data stored by series (see run_series_data.h) of smooth synthetic values.
std::string data_file(const std::string& title, int n_series, int first, int n_years) {
  return run_series_data::data_file(title, n_series, first, n_years, [](int s, int y) {
    return 1.0 + 0.4 * std::sin(1.7 * y + 3.1 * s);
  });
}

// Predictors: 3 series 1901-1960; predictands: 2 series 1921-1970.
const std::string kStart = "\nn\ny\nn\nExit status\n";
const std::string kNoSaveStart = "\nn\nn\nn\nFull device\n";
const std::string kPredictorFile = "pred.txt\n4\n\n3\nY\n1901\n1960\n(10f6.2)\n\n";
const std::string kPredictandFile = "dep.txt\n4\n\n2\nY\n1921\n1970\n(10f6.2)\n\n";
const std::string kScreen = "0.05\n2\n4\n1\n0\nS\n\n\n";

struct Finished {
  RunResult result;
  std::string log;
};

// Runs tavik in a fresh folder with `n_predictors` predictor series; `full_listing` puts the
// listing on a full device.
Finished run_in_fresh_folder(const std::string& script, const std::string& old_log = {},
                             int n_predictors = 3, bool full_listing = false) {
  Sandbox box(harness::bin_path("tavik"), CopyProgram::No);
  box.write_file("pred.txt", data_file("Predictor", n_predictors, 1901, 60));
  box.write_file("dep.txt", data_file("Predictand", 2, 1921, 50));
  if (!old_log.empty()) box.write_file("old.txt", old_log);
  if (full_listing) {
    EXPECT_EQ(::symlink("/dev/full", (box.dir() / "tavikOSX_out.txt").c_str()), 0);
  }
  Finished r{box.run(script), {}};
  EXPECT_FALSE(r.result.timed_out);
  if (box.exists("tavikOSX_log.txt")) r.log = box.read_file("tavikOSX_log.txt");
  return r;
}

// The answer log of a run stopped by "/" at the predictors' lag question, after the
// predictors' AR period 1901-1960, with its AR first year changed to `first`.
std::string log_with_ar_first_year(const char* first) {
  const Finished r = run_in_fresh_folder(kStart + kPredictorFile + "y\n1901\n1960\n/\n");
  std::vector<std::string> lines = lines_of(r.log);
  std::string out;
  for (std::string& l : lines) {
    if (l.starts_with(" First year for ar modeling:")) l = at(" First year for ar modeling:", 35, first);
    out += l + "\n";
  }
  return out;
}

TEST(TavikExitStatus, EachStopGivesTheStatusOfHowTheRunEnded) {
  struct Case {
    const char* what;
    std::string script;
    std::string old_log;
    const char* shown;  // a text the console shows at the end of the run
    int status;
  } cases[] = {
      {"'/' at the banner", "/\n", {}, "BAILOUT TIME", 0},
      {"'/' at a question", kStart + kPredictorFile + "/\n", {}, "Prewhiten the predictors", 0},
      {"the run's last stop",
       kStart + kPredictorFile + "n\nn\n" + kPredictandFile + "n\nn\n1931\n1960\n1\n" + kScreen +
           "S\n",
       {},
       "Finished with non-prewhitened tavikOSX reconstructions",
       0},
      {"fewer series in the file than stated", kStart + "pred.txt\n4\n\n4\nY\n1901\n1960\n(10f6.2)\n\n",
       {}, "*** END OF FILE ENCOUNTERED ***", 3},
      {"predictand series longer than 200 years",
       kStart + kPredictorFile + "n\nn\n" + "dep.txt\n4\n\n2\nY\n1700\n1960\n(10f6.2)\n\n",
       {}, "*** Series length too long (> 200 years) ***", 3},
      {"no regression model", kStart + "pred.txt\n4\n\n3\nY\n1901\n1960\n(10f6.2)\n\nn\ny\nY\n"
       "00000000000\n" + kPredictandFile + "n\nn\n1931\n1960\n1\n",
       {}, "No regression models passed", 3},
      {"replayed AR period outside the series", "\ny\nold.txt\n", log_with_ar_first_year("1800"),
       "*** AR period 1800 - 1960 lies outside the series 1901 - 1960 ***", 3},
  };
  for (const Case& c : cases) {
    const Finished r = run_in_fresh_folder(c.script, c.old_log);
    EXPECT_EQ(r.result.exit_code, c.status) << c.what << "\n" << r.result.transcript;
    const std::string& t = r.result.transcript;
    const std::size_t at_end = std::max<std::size_t>(t.size(), 300) - 300;
    EXPECT_NE(t.find(c.shown, at_end), std::string::npos) << c.what << "\n" << t;
  }
}

// A listing on a full device: the write error is reported once and ends the run.
TEST(TavikWriteErrors, ListingOnAFullDeviceIsReportedOnceAndEndsTheRun) {
  const std::string reason = "(file 'tavikOSX_out.txt'): write failed on 'tavikOSX_out.txt': "
                             "No space left on device";
  struct Case {
    const char* what;
    int n_predictors;
    std::string script;
    std::string error;  // the one fatal error line
  } cases[] = {
      // The small listing fails when the run's stop closes it.
      {"a whole small run", 3,
       kNoSaveStart + "pred.txt\n4\n\n3\nY\n1901\n1960\n(10f6.2)\n\nn\nn\n" +
           "dep.txt\n4\n\n2\nY\n1921\n1970\n(10f6.2)\n\nn\nn\n1931\n1960\n1\n" +
           "0.05\n2\n4\n1\n0\nS\n\n\nS\n",
       " *** Fatal I/O error in CLOSE on unit 6 " + reason},
      // A large predictor set fills the listing's buffer, which fails at a write.
      {"a large predictor set", 3301,
       kNoSaveStart + "pred.txt\n4\n\n3301\nY\n1901\n1960\n(10f6.2)\n\nn\nn\n",
       " *** Fatal I/O error in WRITE on unit 6 " + reason},
  };
  for (const Case& c : cases) {
    const Finished f = run_in_fresh_folder(c.script, {}, c.n_predictors, true);
    const RunResult& r = f.result;
    EXPECT_EQ(r.exit_code, 1) << c.what << "\n" << r.transcript;
    EXPECT_EQ(count(r.transcript, "Fatal I/O error"), 1u) << c.what << "\n" << r.transcript;
    EXPECT_TRUE(r.transcript.ends_with("\n" + c.error + "\n")) << c.what << "\n" << r.transcript;
    EXPECT_EQ(r.transcript.find("Finished"), std::string::npos) << c.what;
    // The answer log on its own file is complete up to the failing write.
    EXPECT_TRUE(f.log.ends_with("\n")) << c.what;
  }
}

}  // namespace
