// ordered_work: items computed side by side, committed in item order on the calling thread,
// with their output performed there; failures at their place in the order; and the kernel's
// own threaded routines called from an item give the bits they give on the calling thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tavik/kernel/cross.h"
#include "tavik/kernel/eigen.h"
#include "tavik/kernel/matrix.h"
#include "tavik/kernel/ordered_work.h"
#include "textio/io.h"
#include "thread_count.h"

namespace {

class OrderedWork : public ::testing::Test {
 protected:
  void SetUp() override { textio::set_console(in_, out_, false); }
  void TearDown() override {
    textio::reset_units();
    textio::set_console(std::cin, std::cout, false);
  }
  // Items 0..n-1 committed in that order, and the console line " item   i" of each in it.
  void expect_item_order(const std::vector<int>& committed, int n) const {
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    EXPECT_EQ(committed, order);
    std::string expected;
    for (int i = 0; i < n; ++i) {
      char line[16];
      std::snprintf(line, sizeof line, " item%4d\n", i);
      expected += line;
    }
    EXPECT_EQ(out_.str(), expected);
  }
  std::istringstream in_;
  std::ostringstream out_;
};

TEST_F(OrderedWork, CommitsInItemOrderOnTheCallingThreadForAnyThreadCount) {
  const int n = 200;
  for (int threads : tavik_test::kThreadCounts) {
    SCOPED_TRACE(threads);
    tavik_test::ThreadCount tc(threads);
    out_.str("");
    std::vector<long> value(n, 0);
    std::vector<int> committed;
    const std::thread::id caller = std::this_thread::get_id();
    tavik::ordered_work(
        n, tavik::ordered_work_threads(n),
        [&](int i, int) {
          long v = 0;  // uneven work, so items finish out of order
          for (int k = 0; k < (i % 7) * 20000; ++k) v += k % (i + 3);
          value[i] = v;
          textio::write(textio::kConsole, "(1x,'item',i4)", i);
        },
        [&](int i, textio::Capture& output) {
          EXPECT_EQ(std::this_thread::get_id(), caller);
          committed.push_back(i);
          output.replay();
        });
    expect_item_order(committed, n);
  }
}

// Items run side by side and finish in any order: item 0 is held until item 5 is computed on
// another thread, and the items after it go on meanwhile; the commits, on the calling thread,
// and their output keep the item order all the same.
TEST_F(OrderedWork, ItemsFinishingOutOfOrderAreCommittedInItemOrder) {
  const int n = 64;
  for (int threads : {2, 8}) {
    SCOPED_TRACE(threads);
    tavik_test::ThreadCount tc(threads);
    ASSERT_EQ(tavik::ordered_work_threads(n), threads);
    out_.str("");
    std::mutex mutex;
    std::condition_variable computed;
    std::vector<int> finished;
    bool held = false;
    std::vector<int> committed;
    const std::thread::id caller = std::this_thread::get_id();
    tavik::ordered_work(
        n, tavik::ordered_work_threads(n),
        [&](int i, int) {
          {
            std::unique_lock lock(mutex);
            const auto five_done = [&] {
              return std::find(finished.begin(), finished.end(), 5) != finished.end();
            };
            // Bounded, so that a run on one thread fails instead of hanging.
            if (i == 0) held = computed.wait_for(lock, std::chrono::seconds(20), five_done);
            finished.push_back(i);
          }
          computed.notify_all();
          textio::write(textio::kConsole, "(1x,'item',i4)", i);
        },
        [&](int i, textio::Capture& output) {
          EXPECT_EQ(std::this_thread::get_id(), caller);
          committed.push_back(i);
          output.replay();
        });
    EXPECT_TRUE(held);
    EXPECT_GT(std::find(finished.begin(), finished.end(), 0),
              std::find(finished.begin(), finished.end(), 5));
    expect_item_order(committed, n);
  }
}

TEST_F(OrderedWork, FailuresArriveInOrderAndEndTheWork) {
  struct Case {
    const char* what;
    bool in_compute;  // the failure is item 5's computation (else its commit)
  };
  for (const Case& c : {Case{"computation", true}, Case{"commit", false}}) {
    for (int threads : tavik_test::kThreadCounts) {
      SCOPED_TRACE(std::string(c.what) + " on " + std::to_string(threads));
      tavik_test::ThreadCount tc(threads);
      std::vector<int> committed;
      const int n = 40;
      EXPECT_THROW(tavik::ordered_work(
                       n, tavik::ordered_work_threads(n),
                       [&](int i, int) {
                         if (c.in_compute && i == 5) throw std::runtime_error("item 5");
                       },
                       [&](int i, textio::Capture& output) {
                         if (!c.in_compute && i == 5) throw std::runtime_error("item 5");
                         output.replay();
                         committed.push_back(i);
                       }),
                   std::runtime_error);
      EXPECT_EQ(committed, (std::vector<int>{0, 1, 2, 3, 4}));
    }
  }
}

// Fault: htdql called from an item on a worker thread took its thread number in the item's
// team for one in a team of its own and left the rows of "other threads" undone.
TEST_F(OrderedWork, EigenvectorsAndCorrelationsOfAnItemAreThoseOfTheCallingThread) {
  const int n_items = 12;
  auto matrix = [](int item) {
    // Orders 20 and 124 to 134 (the threaded cut-offs of htdql lie among them).
    const int n = item == 0 ? 20 : 123 + item, years = 60;
    tavik::Matrix<float> x(years, n);
    std::uint32_t s = 77u + item;
    for (int j = 0; j < n; ++j)
      for (int t = 0; t < years; ++t) {
        s = s * 1664525u + 1013904223u;
        x(t, j) = static_cast<float>(s >> 8) / 16777216.0f + 0.3f * static_cast<float>(j % 5);
      }
    return x;
  };
  auto solve = [&](int item) {
    tavik::Matrix<float> x = matrix(item);
    const int n = x.cols();
    tavik::Matrix<float> corr(n, n);
    std::vector<float> means(n), sds(n), values(n), work(n);
    tavik::cross(x, x.rows(), n, means, sds, corr, 2, 0, 6, tavik::ZeroSdNote::Silent);
    int order = n;
    EXPECT_TRUE(tavik::htdql(order, values, work, corr));
    std::vector<float> bits(corr.data(), corr.data() + n * n);
    bits.insert(bits.end(), values.begin(), values.end());
    bits.insert(bits.end(), means.begin(), means.end());
    bits.insert(bits.end(), sds.begin(), sds.end());
    return bits;
  };
  std::vector<std::vector<float>> alone(n_items);
  for (int i = 0; i < n_items; ++i) alone[i] = solve(i);
  tavik_test::ThreadCount tc(8);
  std::vector<std::vector<float>> side_by_side(n_items);
  tavik::ordered_work(
      n_items, tavik::ordered_work_threads(n_items),
      [&](int i, int) { side_by_side[i] = solve(i); },
      [](int, textio::Capture& output) { output.replay(); });
  for (int i = 0; i < n_items; ++i) EXPECT_TRUE(side_by_side[i] == alone[i]) << i;
}

}  // namespace
