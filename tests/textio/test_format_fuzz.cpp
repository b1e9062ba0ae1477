// Bounded randomized runs of the format parser and of reads and writes on arbitrary text:
// every run ends (no hang), without a crash, with records of bounded length.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "format_test_support.h"
#include "textio/text.h"

namespace textio {
namespace {

using testing::StringSink;
using testing::StringSource;

const char* const kPieces[] = {
    "(", ")", ",", "i5", "f8.3", "e12.4", "g10.3", "d9.2", "l2", "a", "a3", "'x'", "\"y\"",
    "3x", "t5", "tl2", "tr3", "/", ":", "$", "2p", "-1p", "bn", "bz", "sp", "ss", "1h1",
    "72(", "100000(", "99999x", "t100000", "i100000", "12000f8.3", " ", "\t", "'", "q",
    "0", "9", ".", "e", "(((", ")))", "f0.3", "i0", "''''",
};

std::string random_format(std::mt19937& rng) {
  std::string f = rng() % 10 ? "(" : "";
  int n = static_cast<int>(rng() % 12);
  for (int i = 0; i < n; ++i) {
    if (rng() % 8 == 0) {
      f += static_cast<char>(32 + rng() % 95);  // any printable character
    } else {
      f += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
    }
  }
  if (rng() % 4) f += ")";
  return f;
}

std::string random_record(std::mt19937& rng) {
  static const char alphabet[] = " 0123456789.,+-eEdDtTfFnNaAiI/\t";
  std::string r;
  int n = static_cast<int>(rng() % 40);
  for (int i = 0; i < n; ++i) r += alphabet[rng() % (sizeof alphabet - 1)];
  return r;
}

TEST(FormatFuzz, RandomFormatsParseWriteAndReadSafely) {
  std::mt19937 rng(20240611);
  auto start = std::chrono::steady_clock::now();
  int parsed = 0;
  for (int iter = 0; iter < 20000; ++iter) {
    std::string text = random_format(rng);
    std::string err;
    auto fmt = parsed_format(text, &err);
    if (!fmt) {
      EXPECT_FALSE(err.empty()) << text;
      continue;
    }
    ++parsed;
    std::int32_t i = static_cast<std::int32_t>(rng());
    float x = static_cast<float>(static_cast<std::int32_t>(rng())) / 1000.0f;
    double y = static_cast<double>(rng()) * 1e-3;
    Text t(4, "abcd");
    std::vector<float> row(static_cast<std::size_t>(rng() % 20), 1.25f);
    const Item out_items[] = {out_item(i), out_item(x), out_item(y), out_item(t), out_item(row)};
    std::size_t n_items = rng() % 6;
    StringSink sink;
    IoResult w = format_write(*fmt, std::span<const Item>(out_items, n_items), sink);
    if (w.status != IoStatus::Ok) {
      EXPECT_FALSE(w.message.empty()) << text;
    }
    for (const std::string& r : sink.records) EXPECT_LE(r.size(), 10000000u) << text;

    std::vector<std::string> records;
    for (int k = static_cast<int>(rng() % 4); k > 0; --k) records.push_back(random_record(rng));
    StringSource src(records);
    const Item in_items[] = {in_item(i), in_item(x), in_item(y), in_item(t), in_item(row)};
    IoResult r = format_read(*fmt, std::span<const Item>(in_items, rng() % 6), src);
    if (r.status == IoStatus::Error) {
      EXPECT_FALSE(r.message.empty()) << text;
    }
  }
  EXPECT_GT(parsed, 1000);
  // A generous bound that still catches a format that loops for ever.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(FormatFuzz, HostileFormatsEndWithError) {
  const char* hostile[] = {
      "(100000(100000(100000(t1))))",
      "(100000(100000(100000('abc'))))",
      "(100000(100000(99999x,'a')))",
      "(100000(100000(tl5,tr5)))",
  };
  for (const char* text : hostile) {
    std::string err;
    auto fmt = parsed_format(text, &err);
    ASSERT_TRUE(fmt) << err;
    StringSink sink;
    IoResult w = format_write(*fmt, {}, sink);
    EXPECT_EQ(w.status, IoStatus::Error) << text;
    StringSource src({"1", "2"});
    IoResult r = format_read(*fmt, {}, src);
    EXPECT_EQ(r.status, IoStatus::Error) << text;
  }
  // Slashes on input need records: the source runs out first.
  std::string err;
  auto fmt = parsed_format("(100000(100000(/)))", &err);
  StringSource src({"1", "2"});
  EXPECT_EQ(format_read(*fmt, {}, src).status, IoStatus::End);
}

// A group holding only ":" passes no node that takes an item or moves the record; with items
// left it used to be walked 10^15 times inside the format cursor without ever returning.
TEST(FormatFuzz, ColonOnlyGroupsWithItemsLeftDoNotHang) {
  const char* text = "(i5,100000(100000(100000(:))),i5)";
  std::string err;
  auto fmt = parsed_format(text, &err);
  ASSERT_TRUE(fmt) << err;
  std::int32_t a = 1, b = 2, c = 3;
  const Item out_items[] = {out_item(a), out_item(b), out_item(c)};
  StringSink sink;
  EXPECT_EQ(format_write(*fmt, out_items, sink).status, IoStatus::Error);
  const Item in_items[] = {in_item(a), in_item(b), in_item(c)};
  StringSource src({"1", "2", "3"});
  EXPECT_EQ(format_read(*fmt, in_items, src).status, IoStatus::Error);
}

}  // namespace
}  // namespace textio
