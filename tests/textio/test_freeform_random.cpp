// Robustness of the free-form read on arbitrary text: bounded randomized inputs never crash,
// never read past the records given, and always end with a status.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "textio/freeform.h"
#include "textio/io.h"

namespace {

// Feeds randomly built records to the free-form read and checks the status, the number of records
// taken and the sizes of the text targets. Each trial serves its strings through a counting
// source, which shows how far the read went. A second test reads one oversized repeat factor into
// four integers.
class Lines final : public textio::RecordSource {
 public:
  explicit Lines(const std::vector<std::string>& lines) : lines_(lines) {}
  bool next(std::string_view& record) override {
    if (used_ == lines_.size()) return false;
    record = lines_[used_++];
    return true;
  }
  std::size_t used() const { return used_; }

 private:
  // Held by reference, and the records handed out are views into these strings, so the vector must
  // outlive the source and stay unchanged during a read.
  const std::vector<std::string>& lines_;
  std::size_t used_ = 0;
};

TEST(FreeFormRandom, ArbitraryTextNeverCrashesOrOverreads) {
  const std::string alphabet = "0123456789+-.eEdD*,/ \t'\"abcxyz";
  // The fixed seed makes a failing trial repeatable with the same standard library.
  std::mt19937 gen(20240611);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> n_lines(0, 4);
  std::uniform_int_distribution<int> line_len(0, 24);
  for (int trial = 0; trial < 20000; ++trial) {
    std::vector<std::string> lines(static_cast<std::size_t>(n_lines(gen)));
    for (std::string& l : lines) {
      int n = line_len(gen);
      for (int k = 0; k < n; ++k) l.push_back(alphabet[pick(gen)]);
    }
    std::int32_t i = 0;
    float f[3] = {0, 0, 0};
    double d = 0;
    textio::Text t(5);
    std::string c = "....";
    std::array<textio::Item, 5> items{textio::in_item(i), textio::in_item(std::span<float>(f)),
                                      textio::in_item(d), textio::in_item(t),
                                      textio::in_item(textio::chars(c, 2))};
    Lines src(lines);
    textio::IoResult r = textio::detail::free_form_read(items, src);
    ASSERT_LE(src.used(), lines.size());
    ASSERT_TRUE(r.status == textio::IoStatus::Ok || r.status == textio::IoStatus::Error ||
                r.status == textio::IoStatus::End);
    ASSERT_EQ(t.size(), 5u);
    ASSERT_EQ(c.size(), 4u);
    // With no lines the first next() already returns false, so no item can be filled and only End
    // is right.
    if (lines.empty()) {
      ASSERT_EQ(r.status, textio::IoStatus::End);
    }
  }
}

TEST(FreeFormRandom, HugeRepeatCountsAreBounded) {
  // Twenty nines exceed even an unsigned 64-bit count (about 1.8e19), yet the four elements take 7
  // and the 1 is left unread.
  std::vector<std::string> lines = {"99999999999999999999*7 1"};
  std::int32_t v[4] = {0, 0, 0, 0};
  std::array<textio::Item, 1> items{textio::in_item(std::span<std::int32_t>(v))};
  Lines src(lines);
  EXPECT_TRUE(textio::detail::free_form_read(items, src).ok());
  EXPECT_EQ(v[3], 7);
}

}  // namespace
