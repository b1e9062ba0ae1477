// screen with more than 10 predictands computes them side by side: for any thread count, and
// with the caller's work arrays or its own, the console, listing, answer log, files and every
// result array are those of one predictand after another, also across the switch of
// eigenvalue-1 to all components at the first predictand with two components.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "screen_fixture.h"
#include "thread_count.h"

namespace {

using namespace screen_test;

// 40 predictors over 200 years, 30 predictands over the last 120 (the calibration), each a
// mixture of three predictors, except predictand 2, made of predictors 5 and 9 only.
ScreenCase network() {
  const int years = 200, cal = 120;
  NormalStream normal(4242u);
  ScreenCase c = unprepared_mixture_case(40, 30, years, cal, normal);
  for (int t = 0; t < cal; ++t) {
    const int row = years - cal + t;
    c.predictands(t, 1) =
        0.8f * c.predictors(row, 4) - 0.6f * c.predictors(row, 8) + 0.3f * normal();
  }
  c.prepare();
  c.save = 'Y';
  return c;
}

// Everything one call of screen leaves.
struct Result {
  Outcome o;
  std::vector<std::int32_t> model_list, model_list_copy, lists;
  std::vector<float> recon, corr_beta;
  std::int32_t models = 0;
};

TEST_F(ScreenTest, PredictandsSideBySideGiveTheResultsOfOneAfterAnother) {
  // Level 0.001, two tails, eigenvalue-1, maximum adjusted R squared, long output.
  const std::string answers = "0.001\n2\n1\n3\nL\n";
  std::vector<Result> results;
  for (bool own_work : {false, true}) {
    for (int threads : tavik_test::kThreadCounts) {
      SCOPED_TRACE(std::to_string(threads) + (own_work ? " threads, own work arrays" : " threads"));
      tavik_test::ThreadCount tc(threads);
      ScreenCase c = network();
      Result r;
      tavik::ScreenArrays a = c.arrays('N');
      if (own_work) {
        a.calibration = {};
        a.submatrix = {};
        a.eigenvalues = {};
        a.work = {};
        a.scratch = {};
        a.cal_means = {};
        a.cal_sds = {};
        a.corr_work = {};
      }
      r.o = run_arrays(a, answers);
      ASSERT_FALSE(r.o.stopped) << r.o.stop_text;
      ASSERT_FALSE(r.o.fatal) << r.o.console;
      r.models = c.order[0];
      r.model_list = c.model_list;
      r.model_list_copy = c.model_list_copy;
      r.lists.assign(c.lists.cview().data(), c.lists.cview().data() + c.nx * c.ny);
      r.recon.assign(c.recon.cview().data(), c.recon.cview().data() + c.n_years * c.ny);
      r.corr_beta.assign(c.corr_beta.cview().data(), c.corr_beta.cview().data() + c.nx * 3);
      results.push_back(std::move(r));
    }
  }
  const Result& first = results.front();
  // The run went through the switch: predictand 2 has two components, and a later predictand
  // keeps all of its components where eigenvalue-1 would keep fewer.
  EXPECT_NE(first.o.listing.find("   2 Predictors passed for predictand     2"), std::string::npos);
  EXPECT_GT(first.models, 20);
  for (std::size_t k = 1; k < results.size(); ++k) {
    SCOPED_TRACE(k);
    const Result& r = results[k];
    EXPECT_EQ(r.o.console, first.o.console);
    EXPECT_EQ(r.o.listing, first.o.listing);
    EXPECT_EQ(r.o.log, first.o.log);
    EXPECT_EQ(r.o.files, first.o.files);
    EXPECT_EQ(r.models, first.models);
    EXPECT_EQ(r.model_list, first.model_list);
    EXPECT_EQ(r.model_list_copy, first.model_list_copy);
    EXPECT_EQ(r.lists, first.lists);
    EXPECT_EQ(std::memcmp(r.recon.data(), first.recon.data(), r.recon.size() * sizeof(float)), 0);
    EXPECT_EQ(
        std::memcmp(r.corr_beta.data(), first.corr_beta.data(), r.corr_beta.size() * sizeof(float)),
        0);
  }
}

}  // namespace
