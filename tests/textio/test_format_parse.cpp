// Format texts: what parses, what is an error (with its column), and the parse cache.
#include <gtest/gtest.h>

#include <string>

#include "format_test_support.h"

namespace textio {
namespace {

// Equal addresses show that the cache handed out the same parsed format. All four results stay in
// scope to the end, so a match can't come from storage freed and used again.
TEST(FormatParse, CachedByText) {
  std::string err;
  auto a = parsed_format("(i5,10000f8.3)", &err);
  // The same characters in a std::string must find the entry made from the literal: the key is the
  // text, not its address.
  auto b = parsed_format(std::string("(i5,10000f8.3)"), &err);
  // Two failed parses would both give null and compare equal, so the first result is checked
  // before the addresses are.
  ASSERT_TRUE(a);
  EXPECT_EQ(a.get(), b.get());
  auto c = parsed_format("(i6)", &err);
  // Asked again after a different text was parsed, the first format must still be the cached one.
  auto d = parsed_format("(i5,10000f8.3)", &err);
  EXPECT_EQ(a.get(), d.get());
  EXPECT_NE(a.get(), c.get());
}

struct BadCase {
  const char* fmt;
  const char* fault;  // part of the message
  // Counted from 1: in "(i5,q3)" the 'q' is column 5. A missing ')' is reported at the outermost
  // '(', column 1.
  int column;
};

TEST(FormatParse, ErrorsNameFaultAndColumn) {
  const BadCase cases[] = {
      {"i5", "does not begin with '('", 1},
      {"", "does not begin with '('", 1},
      {"(i5", "missing ')'", 1},
      {"(i5,(f8.3)", "missing ')'", 1},
      {"(i5,q3)", "unknown descriptor 'q'", 5},
      {"(i5,'abc)", "unbalanced quote", 5},
      {"(i5,\"abc)", "unbalanced quote", 5},
      {"(f8)", "'.' and digits expected", 4},
      {"(i)", "field width expected", 3},
      {"(a0)", "field width must be at least 1", 3},
      {"(i5,,i3)", "unexpected ','", 5},
      {"(,i3)", "unexpected ','", 2},
      {"(2'ab')", "repeat count not allowed before a literal", 2},
      {"(0i5)", "repeat count must be at least 1", 2},
      {"(t0)", "position must be at least 1", 3},
      {"(5t3)", "repeat count not allowed", 2},
      {"(p)", "scale factor expected", 2},
      {"(-i5)", "number expected after sign", 2},
      {"(-2i5)", "signed number allowed only before P", 2},
      {"(200000i5)", "repeat count larger than 100000", 2},
      {"(1001p,f0.1)", "scale factor larger than 1000", 2},
      {"(100000p,f0.1)", "scale factor larger than 1000", 2},
      {"(-1001p,f0.1)", "scale factor larger than 1000", 3},
      {"(i200000)", "field width larger than 100000", 3},
      {"(t200000)", "position larger than 100000", 3},
      {"(5habc)", "H literal runs past the end", 2},
      {"(bq)", "unknown descriptor 'b'", 2},
      {"(2())", "empty group", 4},
      // Text after the final ")" is ignored, as by the reference compiler, but a parenthesis or
      // quote there leaves the format unbalanced.
      {"(i5))", "unbalanced parentheses: ')' after the end of the format", 5},
      {"(f8.2,3f6.1) )", "unbalanced parentheses: ')' after the end of the format", 14},
      {"(i5)(i3)", "unbalanced parentheses: '(' after the end of the format", 5},
      {"(i5)'", "unbalanced quote after the end of the format", 5},
  };
  for (const BadCase& c : cases) {
    std::string err;
    EXPECT_FALSE(parsed_format(c.fmt, &err)) << c.fmt;
    EXPECT_NE(err.find(c.fault), std::string::npos) << c.fmt << ": " << err;
    // The blank after the number keeps column 1 from matching a message that says column 14.
    EXPECT_NE(err.find("at column " + std::to_string(c.column) + " "), std::string::npos)
        << c.fmt << ": " << err;
  }
}

// The outer parentheses don't count towards the limit: 20 groups inside them parse, 21 don't. Both
// texts are balanced, so depth is the only difference.
TEST(FormatParse, NestingUpToTwentyGroups) {
  std::string ok = "(" + std::string(20, '(') + "i1" + std::string(20, ')') + ")";
  std::string bad = "(" + std::string(21, '(') + "i1" + std::string(21, ')') + ")";
  std::string err;
  EXPECT_TRUE(parsed_format(ok, &err)) << err;
  EXPECT_FALSE(parsed_format(bad, &err));
  EXPECT_NE(err.find("more than 20 nested groups"), std::string::npos) << err;
}

TEST(FormatParse, AcceptedForms) {
  // Some forms sit right beside an error above: "()" parses but "(2())" doesn't, and "(i3,)"
  // parses but "(i5,,i3)" doesn't. In "(1H1/' x')" the H literal takes just the "1", which leaves
  // "/" as a descriptor.
  const char* good[] = {
      "(i5,10000f8.3)", "(' year',10000i8)", "(i5,12000f8.3)", "(A,T7,I4,10(I4,I3))",
      "(1H1/' x')", "(72('-'))", "(t34,f5.3)", "  (i5)", "(i5) trailing text",
      "(e12.4,d12.4,g12.4,e12.4e3,g12.4e2,l2,a,a10,tl3,tr2,bn,bz,sp,ss,s,2p,-1p,:,$)",
      "(1pe12.4)", "(I 5, F 8 . 3)", "(1x'a'i3)", "(2/)", "(a,/,a)", "(i5/i5)", "()", "(i3,)",
  };
  for (const char* f : good) {
    std::string err;
    EXPECT_TRUE(parsed_format(f, &err)) << f << ": " << err;
  }
}

}  // namespace
}  // namespace textio
