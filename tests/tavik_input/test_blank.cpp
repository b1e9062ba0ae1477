// Tests of `blank`: every character becomes a blank, whatever the length, and nothing beyond.
#include <gtest/gtest.h>

#include <string>

#include "tavik/input/blank.h"

namespace {

TEST(Blank, ClearsTextsOfEveryLength) {
  for (std::size_t len : {0u, 1u, 2u, 40u, 4805u}) {
    textio::Text t(len, std::string(len, 'x'));
    tavik::blank(t);
    EXPECT_EQ(t.size(), len);
    EXPECT_EQ(std::string(t.view()), std::string(len, ' ')) << "length " << len;
  }
}

TEST(Blank, TouchesOnlyTheGivenRange) {
  std::string s = "abcdefgh";
  tavik::blank(std::span<char>(s.data() + 2, 3));
  EXPECT_EQ(s, "ab   fgh");
  tavik::blank(std::span<char>(s.data() + 1, 0));  // length 0: unchanged
  EXPECT_EQ(s, "ab   fgh");
}

}  // namespace
