// Captured output: work done on another thread records its unit writes, opens, closes and
// pause lines, and the computation thread performs them later, in order, as if the work had
// been done there; failures and refused reads surface at their place in that order.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "temp_folder.h"
#include "textio/capture.h"
#include "textio/io.h"

namespace {

using textio::kConsole;

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override { start("\n"); }
  void TearDown() override {
    textio::reset_units();
    textio::set_console(std::cin, std::cout, false);
  }
  // A fresh console (with `typed` as its input) and listing on unit 6.
  void start(const std::string& typed) {
    textio::reset_units();
    in_.str(typed);
    in_.clear();
    out_.str("");
    textio::set_console(in_, out_, true);
    textio::open(6, tmp.path("listing.txt"), textio::OpenStatus::Unknown);
  }
  // Closes the units: everything written so far is in the files.
  void finish() { textio::reset_units(); }

  // The work of one item: console lines (a prompt left open among them), listing lines, a
  // file of its own on unit 18 and a pause line.
  void work(int item) {
    textio::write(kConsole, "(/1x,'Item ',i3)", item);
    textio::write(6, "(t10,'Item ',i3,' in the listing')", item);
    textio::open(18, tmp.path("item_" + std::to_string(item) + ".txt"),
                 textio::OpenStatus::Unknown);
    EXPECT_TRUE(textio::is_open(18));
    textio::write(18, "(1x,'values',3f8.3)", 1.5f * item, 2.25f, -3.0f);
    textio::close(18);
    EXPECT_FALSE(textio::is_open(18));
    EXPECT_TRUE(textio::is_open(6));
    textio::write(kConsole, "(1x,'Half a line',$)");
    textio::pause("a pause line");
    textio::write(kConsole, "(1x,'After the pause')");
  }
  // The work done on another thread, its output kept in `c`.
  void record_elsewhere(textio::Capture& c, const std::function<void()>& f) {
    std::thread t([&] { c.record(f); });
    t.join();
  }

  std::istringstream in_;
  std::ostringstream out_;
  textio_test::TempFolder tmp;
};

TEST_F(CaptureTest, ReplayGivesWhatTheWorkWouldHaveWrittenInOrder) {
  // Directly, items 1 and 2 in turn.
  start("\n\n");
  work(1);
  work(2);
  finish();
  const std::string console = out_.str();
  const std::string listing = tmp.read("listing.txt");
  const std::string file1 = tmp.read("item_1.txt"), file2 = tmp.read("item_2.txt");
  ASSERT_NE(console.find("a pause line"), std::string::npos);

  // Captured on other threads (item 2 first), replayed in item order.
  start("\n\n");
  std::filesystem::remove(tmp.path("item_1.txt"));
  std::filesystem::remove(tmp.path("item_2.txt"));
  textio::Capture c1, c2;
  record_elsewhere(c2, [&] { work(2); });
  record_elsewhere(c1, [&] { work(1); });
  EXPECT_TRUE(out_.str().empty());
  EXPECT_FALSE(std::filesystem::exists(tmp.path("item_1.txt")));
  c1.replay();
  c2.replay();
  EXPECT_TRUE(c1.empty());
  finish();
  EXPECT_EQ(out_.str(), console);
  EXPECT_EQ(tmp.read("listing.txt"), listing);
  EXPECT_EQ(tmp.read("item_1.txt"), file1);
  EXPECT_EQ(tmp.read("item_2.txt"), file2);
}

TEST_F(CaptureTest, FailuresComeAtTheirPlaceInTheOrder) {
  struct Case {
    const char* what;
    std::function<void()> fail;  // done after one console line
    bool fatal;                  // a FatalIoError (else std::logic_error)
  };
  const std::string missing = tmp.path("no_such_folder/file.txt");
  const Case cases[] = {
      {"exception of the work", [] { throw std::logic_error("work failed"); }, false},
      {"console read",
       [] {
         textio::Text t(1);
         textio::read_answer(t);
       },
       false},
      {"guarded open", [&] { (void)textio::try_open(19, missing, textio::OpenStatus::Old); },
       false},
      {"open that fails at replay", [&] { textio::open(19, missing, textio::OpenStatus::Unknown); },
       true},
      {"bad format", [] { textio::write(kConsole, "(1x,i4"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start("");
    textio::Capture cap;
    record_elsewhere(cap, [&] {
      textio::write(kConsole, "(1x,'before')");
      c.fail();
      textio::write(kConsole, "(1x,'after')");
    });
    EXPECT_TRUE(out_.str().empty());
    if (c.fatal)
      EXPECT_THROW(cap.replay(), textio::FatalIoError);
    else
      EXPECT_THROW(cap.replay(), std::logic_error);
    EXPECT_EQ(out_.str(), " before\n");
    EXPECT_TRUE(cap.empty());
  }
}

TEST_F(CaptureTest, ResetDropsTheRecordedOutput) {
  textio::Capture c;
  record_elsewhere(c, [&] { work(3); });
  EXPECT_FALSE(c.empty());
  c.reset();
  EXPECT_TRUE(c.empty());
  c.replay();
  finish();
  EXPECT_TRUE(out_.str().empty());
  EXPECT_FALSE(std::filesystem::exists(tmp.path("item_3.txt")));
}

}  // namespace
