// Output under formats: field editors, positions, literals, records and reversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "format_test_support.h"
#include "textio/text.h"

namespace textio {
namespace {

using testing::write_text;

struct IntCase {
  const char* fmt;
  std::int32_t value;
  const char* expected;
};

TEST(FormatWrite, IntegerFields) {
  const IntCase cases[] = {
      {"(i5)", 42, "   42;"},
      {"(i5)", -42, "  -42;"},
      {"(i5)", 0, "    0;"},
      {"(i3)", 999, "999;"},
      {"(i3)", 1000, "***;"},
      {"(i3)", -99, "-99;"},
      {"(i3)", -100, "***;"},
      {"(i1)", 7, "7;"},
      {"(i11)", -2147483647 - 1, "-2147483648;"},
      {"(i5.3)", 7, "  007;"},
      {"(i5.3)", -7, " -007;"},
      {"(i5.0)", 0, "     ;"},
      {"(i0)", -123, "-123;"},
      {"(sp,i5)", 42, "  +42;"},
      {"(sp,i2)", 42, "**;"},
      {"(sp,i5,ss,i5)", 42, "  +42;"},
      {"(I4)", 12, "  12;"},
  };
  for (const IntCase& c : cases) {
    auto r = write_text(c.fmt, c.value);
    EXPECT_EQ(r.status, IoStatus::Ok) << c.fmt << " " << r.message;
    EXPECT_EQ(r.text, c.expected) << c.fmt << " of " << c.value;
  }
}

struct RealCase {
  const char* fmt;
  float value;
  const char* expected;
};

TEST(FormatWrite, FixedFieldsRoundHalfAwayFromZero) {
  const RealCase cases[] = {
      {"(f8.3)", 1.5f, "   1.500;"},
      {"(f8.3)", -1.5f, "  -1.500;"},
      {"(f8.3)", 0.0f, "   0.000;"},
      {"(f5.3)", 0.5f, "0.500;"},     // the leading zero stays when the field holds it
      {"(f4.3)", 0.5f, ".500;"},      // and goes when it does not
      {"(f3.3)", 0.5f, "***;"},
      {"(f6.3)", -0.0001f, "-0.000;"},  // a negative value keeps its minus sign
      {"(f6.3)", -0.0f, "-0.000;"},
      {"(f5.2)", 0.125f, " 0.13;"},   // 0.125 is exact: the tie goes away from zero
      {"(f5.2)", -0.125f, "-0.13;"},
      {"(f4.0)", 2.5f, "  3.;"},
      {"(f4.0)", -2.5f, " -3.;"},
      {"(f3.0)", -0.4f, "-0.;"},
      {"(f4.1)", 0.05f, " 0.1;"},     // 0.0500000007... rounds up
      {"(f4.1)", 0.25f, " 0.3;"},
      {"(f4.1)", 0.35f, " 0.3;"},     // 0.3499999940...: below the tie
      {"(f8.3)", 999.9995f, "1000.000;"},  // 999.999512...
      {"(f7.3)", 999.9995f, "*******;"},
      {"(f8.3)", -999.9995f, "********;"},
      {"(f8.3)", 12345.678f, "********;"},
      {"(f9.3)", 12345.678f, "12345.678;"},  // 12345.677734375 rounds to 8 digits
      {"(f10.4)", 12345.678f, "12345.6780;"},  // the ninth digit prints as 0
      {"(f20.10)", 1234.5678f, "     1234.5677000000;"},
      {"(f12.1)", 123456789.0f, " 123456790.0;"},  // 123456792 to 8 digits
      {"(f12.0)", 16777217.0f, "   16777216.;"},
      {"(f10.8)", 0.1f, "0.10000000;"},
      {"(f12.10)", 0.1f, "0.1000000000;"},  // 0.100000001490116...: 8 significant digits
      {"(f6.3)", 1e-10f, " 0.000;"},
      {"(f8.3)", 1e10f, "********;"},
      {"(f0.3)", 2.5f, "2.500;"},
      {"(sp,f6.2)", 2.5f, " +2.50;"},
      {"(2pf8.3)", 1.5f, " 150.000;"},
      {"(-1pf8.3)", 1.5f, "   0.150;"},
  };
  for (const RealCase& c : cases) {
    auto r = write_text(c.fmt, c.value);
    EXPECT_EQ(r.status, IoStatus::Ok) << c.fmt << " " << r.message;
    EXPECT_EQ(r.text, c.expected) << c.fmt << " of " << c.value;
  }
}

TEST(FormatWrite, FixedFieldsOfSpecialValues) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(write_text("(f8.3)", inf).text, "Infinity;");
  EXPECT_EQ(write_text("(f8.3)", -inf).text, "    -Inf;");
  EXPECT_EQ(write_text("(f3.1)", -inf).text, "***;");
  EXPECT_EQ(write_text("(f8.3)", nan).text, "     NaN;");
}

// An absent value (a statistic without one) is a field of blanks as wide as its descriptor.
TEST(FormatWrite, AbsentValuesAreBlankFields) {
  const std::optional<float> none, some = 2.5f;
  const std::optional<std::int32_t> no_count;
  EXPECT_EQ(write_text("(f8.3)", none).text, "        ;");
  EXPECT_EQ(write_text("(f8.3)", some).text, "   2.500;");
  EXPECT_EQ(write_text("(i2,e10.3,i3)", 7, none, 8).text, " 7            8;");
  EXPECT_EQ(write_text("('ab',i4,'c')", no_count).text, "ab    c;");
  EXPECT_EQ(write_text("('abc',t2,f0.1,'d')", none).text, "adc;");
}

TEST(FormatWrite, DoublePrecisionShowsSeventeenDigits) {
  EXPECT_EQ(write_text("(f20.17)", 0.1).text, " 0.10000000000000001;");
  EXPECT_EQ(write_text("(f8.3)", 2.0005).text, "   2.001;");  // 2.000499999999999989...
  EXPECT_EQ(write_text("(f8.3)", -1.25).text, "  -1.250;");
}

TEST(FormatWrite, LogicalGeneralAndDoubleExponentFields) {
  EXPECT_EQ(write_text("(l3,l1)", 1, 0).text, "  TF;");  // integers as logicals: nonzero is true
  EXPECT_EQ(write_text("(g5.1)", 42).text, "   42;");   // G of an integer is I
  EXPECT_EQ(write_text("(g5.1)", "ab").text, "   ab;");  // G of a text is A
  EXPECT_EQ(write_text("(e24.16)", 0.1).text, "  0.1000000000000000E+00;");
  EXPECT_EQ(write_text("(d24.17)", 0.1).text, " 0.10000000000000001D+00;");
  EXPECT_EQ(write_text("(e12.4)", 1e300).text, "  0.1000+301;");  // three exponent digits
  EXPECT_EQ(write_text("(e12.4e1)", 1e300).text, "************;");
  EXPECT_EQ(write_text("(e13.4)", 1.0e-5f).text, "   0.1000E-04;");
  EXPECT_EQ(write_text("(e14.9)", 0.1f).text, ".100000000E+00;");  // 8 digits; no room for 0
}

TEST(FormatWrite, ZeroWidthFieldOverwritesOnlyItsOwnCharacters) {
  EXPECT_EQ(write_text("('abcdefgh',t2,i0)", 42).text, "a42defgh;");
  EXPECT_EQ(write_text("('abcdefgh',t2,f0.1)", 2.5f).text, "a2.5efgh;");
}

// F0.d and I0.m take as many characters as the value needs: with the largest scale factor and
// digit counts the parser allows, every field is written whole, in its own buffer.
TEST(FormatWrite, ZeroWidthFieldsWithLargeScaleFactorsAreWrittenWhole) {
  const std::string zeros1000(1000, '0');
  EXPECT_EQ(write_text("(1000p,f0.1)", 1.0f).text, "1" + zeros1000 + ".0;");
  // 3e38 as a 4-byte real: 8 significant digits, then zeros up to 39 + 1000 integer digits.
  EXPECT_EQ(write_text("(1000p,3f0.1)", 1.0f, 3e38f, 2.0f).text,
            "1" + zeros1000 + ".0" + "3" + std::string(1038, '0') + ".0" + "2" + zeros1000 + ".0;");
  const double biggest = std::numeric_limits<double>::max();  // 1.7976931348623157e308
  EXPECT_EQ(write_text("(1000p,f0.500)", -biggest).text,
            "-17976931348623157" + std::string(1309 - 17, '0') + "." + std::string(500, '0') + ";");
  EXPECT_EQ(write_text("(-1000p,f0.3)", 3e38f).text, ".000;");
  EXPECT_EQ(write_text("(1000p,g0.3)", 1.0f).status, IoStatus::Error);  // G needs a width
  EXPECT_EQ(write_text("(sp,i0.500)", -5).text, "-" + std::string(499, '0') + "5;");
  EXPECT_EQ(write_text("(i0.500)", 5).text, std::string(499, '0') + "5;");
}

TEST(FormatWrite, ManyExponentDigits) {
  EXPECT_EQ(write_text("(e40.4e30)", 1.5f).text, "  0.1500E+000000000000000000000000000001;");
}

TEST(FormatWrite, ScaleFactorOutOfRangeForEIsError) {
  auto r = write_text("(e12.0)", 1.5f);
  EXPECT_EQ(r.status, IoStatus::Error);
  EXPECT_NE(r.message.find("Scale factor"), std::string::npos) << r.message;
  EXPECT_EQ(write_text("(5p,e12.3)", 1.5f).status, IoStatus::Error);
}

TEST(FormatWrite, TextFields) {
  Text t(5, "abc");
  EXPECT_EQ(write_text("(a)", t).text, "abc  ;");
  EXPECT_EQ(write_text("(a7)", t).text, "  abc  ;");  // right-justified
  EXPECT_EQ(write_text("(a2)", t).text, "ab;");       // leftmost characters
  EXPECT_EQ(write_text("(a,a)", "xy", std::string("z")).text, "xyz;");
  std::string flags = "YNY";
  EXPECT_EQ(write_text("(1x,'Var ',i3,2x,11a1)", 7, chars(flags)).text, " Var   7  YNY;");
  std::vector<Text> labels{Text(3, "ab"), Text(3, "cde")};
  EXPECT_EQ(write_text("(2(a,'|'))", labels).text, "ab |cde|;");
}

// An empty text (a blank answer trimmed to nothing, whose view holds no characters at all)
// writes an empty field under "a", blanks under "aw".
TEST(FormatWrite, EmptyTextFields) {
  const Text blank(20);
  EXPECT_EQ(blank.trimmed().data(), nullptr);
  EXPECT_EQ(write_text("(t10,'Format:',a)", blank.trimmed()).text, "         Format:;");
  EXPECT_EQ(write_text("(a3,'|')", blank.trimmed()).text, "   |;");
}

TEST(FormatWrite, LiteralsAndPositions) {
  struct Case {
    const char* fmt;
    const char* expected;
  };
  const Case cases[] = {
      {"('abc')", "abc;"},
      {"('it''s',\"a \"\"q\"\"\")", "it'sa \"q\";"},
      {"(3x,'a')", "   a;"},
      {"('a',3x)", "a;"},  // moving right writes nothing by itself
      {"(t5,'b')", "    b;"},
      {"('abcdef',t3,'X')", "abXdef;"},  // Tn leftwards overwrites
      {"('abcdef',tl2,'X')", "abcdXf;"},
      {"('ab',tr2,'X')", "ab  X;"},
      {"('abc',tl9,'X')", "Xbc;"},  // not left of the record start
      {"(1H1/'x')", "1;x;"},
      {"(3Habc,2hde)", "abcde;"},
      {"(5H'a b,'c')", "'a b,c;"},
      {"(72('-'))", "------------------------------------------------------------------------;"},
      {"(2('ab',1x))", "ab ab;"},
      {"(' x'/)", " x;;"},
      {"(/' x')", "; x;"},
      {"(2/'x')", ";;x;"},
      {"()", ";"},
      {"('a',$)", "a>"},
      {"(/1x,'Read commands from log file? Y/N',t45,'==> ',$)",
       "; Read commands from log file? Y/N           ==> >"},
      {"( 'a' , 2 x , 'b' )", "a  b;"},
      {"(\t'a',\t'b')", "ab;"},
      {"(1x'ab'2x'c')", " ab  c;"},
  };
  for (const Case& c : cases) {
    auto r = write_text(c.fmt);
    EXPECT_EQ(r.status, IoStatus::Ok) << c.fmt << " " << r.message;
    EXPECT_EQ(r.text, c.expected) << c.fmt;
  }
}

TEST(FormatWrite, LiteralDirectlyFollowedByDescriptor) {
  auto r = write_text("(1x,'Selected common period: 't27,i4,'-',i4,2x,i4,' years')", 1901, 1980,
                      80);
  EXPECT_EQ(r.text, " Selected common period:  1901-1980    80 years;");
}

TEST(FormatWrite, RepeatCountsAndGroups) {
  std::vector<std::int32_t> v{1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(write_text("(7i2)", v).text, " 1 2 3 4 5 6 7;");
  EXPECT_EQ(write_text("(a,t7,i4,10(i4,i3))", "ab", v).text, "ab       1   2  3   4  5   6  7;");
  EXPECT_EQ(write_text("(2(i2,2(i1,'.')))", v).text, " 12.3. 45.6.; 7;");
  EXPECT_EQ(write_text("(i2,2(i2,'x'))", 1, 2).text, " 1 2x;");  // stops before the next item
  EXPECT_EQ(write_text("(3(i2,'x'))", 1, 2).text, " 1x 2x;");  // literal after the last item
}

TEST(FormatWrite, ReversionStartsNewRecordAtLastTopLevelGroup) {
  std::vector<std::int32_t> v{1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(write_text("(i3)", v).text, "  1;  2;  3;  4;  5;  6;  7;");
  EXPECT_EQ(write_text("(1x,3i2)", v).text, "  1 2 3;  4 5 6;  7;");
  EXPECT_EQ(write_text("('h',i2,(i3))", v).text, "h 1  2;  3;  4;  5;  6;  7;");
  EXPECT_EQ(write_text("('h',i2,2(i3),'|')", v).text, "h 1  2  3|;  4  5|;  6  7|;");
  EXPECT_EQ(write_text("(i1,(i2,(i3)),'e')", v).text, "1 2  3e; 4  5e; 6  7e;");
  // Items end before the next I7: the final "/" is not reached.
  EXPECT_EQ(write_text("(/t11,10i7/)", v).text,
            ";                1      2      3      4      5      6      7;");
  std::vector<std::int32_t> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(write_text("(/t11,10i7/)", ten).text,
            ";                1      2      3      4      5      6      7      8      9     10;;");
}

TEST(FormatWrite, ColonStopsWhenNoItemsRemain) {
  std::vector<std::int32_t> v{1, 2};
  EXPECT_EQ(write_text("(3(i2,:,','))", v).text, " 1, 2;");
  EXPECT_EQ(write_text("(i2,:,'after')", 5).text, " 5;");
  EXPECT_EQ(write_text("(i2,'after')", 5).text, " 5after;");
}

TEST(FormatWrite, ScaleSignAndModesLastForTheTransfer) {
  std::vector<float> v{1.5f, 2.5f};
  EXPECT_EQ(write_text("(1p,f6.1,f6.1)", v).text, "  15.0  25.0;");
  EXPECT_EQ(write_text("(sp,f5.1,ss,f5.1)", v).text, " +1.5  2.5;");
}

TEST(FormatWrite, StridedRowOfColumnMajorMatrix) {
  // 2 x 3 column-major: row 1 is a[0], a[2], a[4].
  float a[6] = {1, 2, 3, 4, 5, 6};
  Strided<float> row{&a[0], 3, 2};
  EXPECT_EQ(write_text("(i5,10000f8.3)", 1901, row).text, " 1901   1.000   3.000   5.000;");
}

TEST(FormatWrite, ItemTypeMustFitDescriptor) {
  EXPECT_EQ(write_text("(i5)", 1.5f).status, IoStatus::Error);
  EXPECT_EQ(write_text("(f5.1)", 1).status, IoStatus::Error);
  EXPECT_EQ(write_text("(f5.1)", "abc").status, IoStatus::Error);
  EXPECT_EQ(write_text("(a)", 1.5).status, IoStatus::Error);
  EXPECT_EQ(write_text("(i5)", "x").status, IoStatus::Error);
  auto r = write_text("(i5,i5)", 1, 2.0f);
  EXPECT_EQ(r.status, IoStatus::Error);
  EXPECT_NE(r.message.find("Item 2"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("I5"), std::string::npos) << r.message;
}

TEST(FormatWrite, FormatWithoutDataDescriptorForItemsIsError) {
  auto r = write_text("('abc')", 1);
  EXPECT_EQ(r.status, IoStatus::Error);
  EXPECT_NE(r.message.find("no data descriptor"), std::string::npos) << r.message;
  std::vector<std::int32_t> v{1, 2, 3};
  // The part reverted to holds no data descriptor: it would loop for ever.
  EXPECT_EQ(write_text("(i2,2('x'))", v).status, IoStatus::Error);
  // No items, no data descriptor: fine.
  EXPECT_EQ(write_text("('abc')").status, IoStatus::Ok);
}

// A sink that writes another record through the interpreter while taking one (as a unit
// that reports something on the console might).
class NestingSink : public RecordSink {
 public:
  void put(std::string_view record, bool) override {
    std::string err;
    auto f = parsed_format("('inner ',i1)", &err);
    std::int32_t one = 1;
    const Item items[] = {out_item(one)};
    testing::StringSink inner;
    format_write(*f, items, inner);
    seen.push_back(std::string(record) + "|" + inner.records.at(0));
  }
  std::vector<std::string> seen;
};

TEST(FormatWrite, NestedWriteFromSinkKeepsOuterRecord) {
  std::string err;
  auto f = parsed_format("('outer ',i2)", &err);
  std::vector<std::int32_t> v{10, 20};
  const Item items[] = {out_item(v)};
  NestingSink sink;
  ASSERT_TRUE(format_write(*f, items, sink).ok());
  EXPECT_EQ(sink.seen, (std::vector<std::string>{"outer 10|inner 1", "outer 20|inner 1"}));
}

TEST(FormatWrite, EmptyArrayItemsWriteNothing) {
  std::vector<std::int32_t> none;
  EXPECT_EQ(write_text("('a',i3,'b')", none).text, "a;");
}

}  // namespace
}  // namespace textio
