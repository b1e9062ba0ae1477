// Trace tests of the format cursor: the sequence of nodes it hands out for a number of items.
#include <gtest/gtest.h>

#include <string>

#include "textio/format_cursor.h"

namespace textio {
namespace {

// The cursor's steps for `items` data items: node names separated by blanks, "|" for a
// reversion, "." at the end.
std::string trace(const char* text, int items) {
  std::string err;
  auto fmt = parsed_format(text, &err);
  if (!fmt) return err;
  FormatCursor cur(*fmt);
  std::string out;
  const FmtNode* nd = nullptr;
  for (int guard = 0; guard < 1000; ++guard) {
    FormatCursor::Step step = cur.next(items > 0, nd);
    if (step == FormatCursor::Step::Done) return out + ".";
    if (step == FormatCursor::Step::Reversion) {
      out += "| ";
      continue;
    }
    if (step == FormatCursor::Step::Data) --items;
    out += node_name(*fmt, *nd) + " ";
  }
  return out + "...";
}

TEST(FormatCursor, Traces) {
  struct Case {
    const char* fmt;
    int items;
    const char* expected;
  };
  const Case cases[] = {
      {"(i5)", 0, "."},
      {"(i5)", 1, "I5 ."},
      {"(i5)", 3, "I5 | I5 | I5 ."},
      {"('a',i5,'b')", 1, "'a' I5 'b' ."},
      {"('a',i5,'b',i2)", 1, "'a' I5 'b' ."},
      {"(2i3)", 3, "I3 I3 | I3 ."},
      {"(i1,2(i2,'x'))", 2, "I1 I2 'x' ."},
      {"(i1,2(i2,'x'))", 4, "I1 I2 'x' I2 'x' | I2 'x' ."},
      {"(i1,2(i2,'x'),i3)", 5, "I1 I2 'x' I2 'x' I3 | I2 'x' ."},
      {"(i1,2(i2,'x'),i3)", 8, "I1 I2 'x' I2 'x' I3 | I2 'x' I2 'x' I3 | I2 'x' ."},
      {"(2(i1,3(i2)))", 4, "I1 I2 I2 I2 ."},
      {"(i1,(i2,(i3)),'e')", 5, "I1 I2 I3 'e' | I2 I3 'e' ."},
      {"(3(i2,:,','))", 2, "I2 : ',' I2 ."},
      {"(t10,a,tl3,a,2x,$)", 2, "T10 A TL3 A 2X $ ."},
      {"(2/,i1)", 1, "/ / I1 ."},
      {"(/t11,10i7/)", 10, "/ T11 I7 I7 I7 I7 I7 I7 I7 I7 I7 I7 / ."},
  };
  for (const Case& c : cases) EXPECT_EQ(trace(c.fmt, c.items), c.expected) << c.fmt;
}

}  // namespace
}  // namespace textio
