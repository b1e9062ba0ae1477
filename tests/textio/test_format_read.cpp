// Input under formats: fields, implied decimal point, short records, commas and reversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "format_test_support.h"
#include "textio/text.h"

namespace textio {
namespace {

using testing::read_text;
using testing::StringSource;

struct IntCase {
  const char* fmt;
  const char* record;
  IoStatus status;
  std::int32_t expected;
};

TEST(FormatRead, IntegerFields) {
  const IntCase cases[] = {
      {"(i5)", "   42", IoStatus::Ok, 42},
      {"(i5)", "-42  ", IoStatus::Ok, -42},
      {"(i5)", " 4 2 ", IoStatus::Ok, 42},  // blanks are ignored
      {"(bz,i5)", " 4 2 ", IoStatus::Ok, 4020},  // or read as zeros
      {"(bz,i4)", "12", IoStatus::Ok, 12},  // the record's end is no blank
      {"(i5)", "     ", IoStatus::Ok, 0},
      {"(i5)", "", IoStatus::Ok, 0},
      {"(i3)", "12345", IoStatus::Ok, 123},
      {"(i5)", "12,45", IoStatus::Ok, 12},  // a comma ends the field
      {"(i5)", "+7", IoStatus::Ok, 7},
      {"(i5)", "1.5", IoStatus::Error, 0},
      {"(i5)", "abc", IoStatus::Error, 0},
      {"(i5)", "  -  ", IoStatus::Error, 0},
      {"(i12)", "-2147483648", IoStatus::Ok, -2147483647 - 1},
      {"(i12)", "2147483648", IoStatus::Error, 0},
      {"(t3,i2)", "xx12", IoStatus::Ok, 12},
      {"(3x,i2)", "xxx12", IoStatus::Ok, 12},
      {"(I2)", "9", IoStatus::Ok, 9},
  };
  for (const IntCase& c : cases) {
    std::int32_t v = -1;
    IoResult r = read_text({c.record}, c.fmt, v);
    EXPECT_EQ(r.status, c.status) << c.fmt << " of \"" << c.record << "\" " << r.message;
    if (c.status == IoStatus::Ok) {
      EXPECT_EQ(v, c.expected) << c.fmt << " of \"" << c.record << "\"";
    }
  }
}

struct RealCase {
  const char* fmt;
  const char* record;
  IoStatus status;
  float expected;
};

TEST(FormatRead, RealFields) {
  const RealCase cases[] = {
      {"(f8.3)", "   1.500", IoStatus::Ok, 1.5f},
      {"(f8.3)", "  -1.500", IoStatus::Ok, -1.5f},
      {"(f5.3)", "5", IoStatus::Ok, 0.005f},  // implied point before the last 3 digits
      {"(f5.3)", "    5", IoStatus::Ok, 0.005f},
      {"(f5.3)", "12345", IoStatus::Ok, 12.345f},
      {"(f5.3)", "1.5", IoStatus::Ok, 1.5f},  // a point in the field wins
      {"(f5.0)", "12", IoStatus::Ok, 12.0f},
      {"(f8.2)", "1234e2", IoStatus::Ok, 1234.0f},  // implied point with an exponent too
      {"(f8.2)", "1.5e2", IoStatus::Ok, 150.0f},
      {"(f8.2)", "1.5d2", IoStatus::Ok, 150.0f},
      {"(f8.2)", "1.5+2", IoStatus::Ok, 150.0f},
      {"(f8.2)", "1.5E-2", IoStatus::Ok, 0.015f},
      {"(e10.3)", " 0.150E+03", IoStatus::Ok, 150.0f},
      {"(f8.3)", "        ", IoStatus::Ok, 0.0f},
      {"(f8.3)", "", IoStatus::Ok, 0.0f},  // past the record's end: blanks
      {"(f8.3)", " 1. 5", IoStatus::Ok, 1.5f},
      {"(bz,f6.3)", " 1. 5", IoStatus::Ok, 1.05f},
      {"(bz,f6.2)", "1.5", IoStatus::Ok, 1.5f},
      {"(f8.3)", "1.5,99", IoStatus::Ok, 1.5f},
      {"(f8.3)", "1.5x", IoStatus::Error, 0},
      {"(f8.3)", "1.5e", IoStatus::Error, 0},
      {"(f8.3)", "1.2.3", IoStatus::Error, 0},
      {"(f8.3)", "-", IoStatus::Ok, 0.0f},
      {"(f8.3)", "0.1", IoStatus::Ok, 0.1f},  // correctly rounded to the nearest float
      {"(f20.3)", "16777217", IoStatus::Ok, 16777.217f},
      {"(2p,f8.3)", "1.5", IoStatus::Ok, 0.015f},  // kP divides when no exponent
      {"(2p,f8.3)", "1.5e0", IoStatus::Ok, 1.5f},
      {"(t34,f5.3)", "  Signif level for screening:     0.050", IoStatus::Ok, 0.05f},
  };
  for (const RealCase& c : cases) {
    float v = -1;
    IoResult r = read_text({c.record}, c.fmt, v);
    EXPECT_EQ(r.status, c.status) << c.fmt << " of \"" << c.record << "\" " << r.message;
    if (c.status == IoStatus::Ok) {
      EXPECT_EQ(v, c.expected) << c.fmt << " of \"" << c.record << "\"";
    }
  }
}

TEST(FormatRead, AnswerLineValueAtColumn38) {
  std::string line = " Raw ring width option:";
  line.resize(37, ' ');
  line += "2";
  std::int32_t v = 0;
  ASSERT_TRUE(read_text({line}, "(t38,i1)", v).ok());
  EXPECT_EQ(v, 2);
}

TEST(FormatRead, SpecialRealValues) {
  float v = 0;
  ASSERT_TRUE(read_text({"  Infinity"}, "(f10.0)", v).ok());
  EXPECT_TRUE(std::isinf(v) && v > 0);
  ASSERT_TRUE(read_text({"    -inf"}, "(f8.0)", v).ok());
  EXPECT_TRUE(std::isinf(v) && v < 0);
  ASSERT_TRUE(read_text({"NaN"}, "(f8.0)", v).ok());
  EXPECT_TRUE(std::isnan(v));
  EXPECT_EQ(read_text({"Infx"}, "(f8.0)", v).status, IoStatus::Error);
}

TEST(FormatRead, DoublePrecisionReadsInItsOwnPrecision) {
  double v = 0;
  ASSERT_TRUE(read_text({"0.1"}, "(f10.0)", v).ok());
  EXPECT_EQ(v, 0.1);
  ASSERT_TRUE(read_text({"123456789012"}, "(f12.6)", v).ok());
  EXPECT_EQ(v, 123456.789012);
}

TEST(FormatRead, LogicalGeneralAndModeFields) {
  std::int32_t a = -1, b = -1;
  ASSERT_TRUE(read_text({" .T  F"}, "(l3,l3)", a, b).ok());
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(read_text({"  x"}, "(l3)", a).status, IoStatus::Error);
  ASSERT_TRUE(read_text({"   42"}, "(g5.1)", a).ok());  // G of an integer reads as I
  EXPECT_EQ(a, 42);
  Text t(3);
  ASSERT_TRUE(read_text({"abc"}, "(g3.1)", t).ok());
  EXPECT_EQ(t.view(), "abc");
  double d = 0;
  ASSERT_TRUE(read_text({"  1.25D-01"}, "(d10.3)", d).ok());
  EXPECT_EQ(d, 0.125);
  // BZ then BN: blanks count as zeros only while BZ holds.
  ASSERT_TRUE(read_text({" 1 2 1 2"}, "(bz,i4,bn,i4)", a, b).ok());
  EXPECT_EQ(a, 102);  // leading blanks stay blanks
  EXPECT_EQ(b, 12);
  // A literal in an input format skips its own width; "$", SP and SS do nothing on input.
  ASSERT_TRUE(read_text({"Year:1901 42"}, "('Year:',i4,sp,$,i3)", a, b).ok());
  EXPECT_EQ(a, 1901);
  EXPECT_EQ(b, 42);
}

TEST(FormatRead, TextFields) {
  Text t(5);
  ASSERT_TRUE(read_text({"abcdefg"}, "(a)", t).ok());
  EXPECT_EQ(t.view(), "abcde");
  ASSERT_TRUE(read_text({"abcdefg"}, "(a7)", t).ok());  // w >= len: the rightmost len
  EXPECT_EQ(t.view(), "cdefg");
  ASSERT_TRUE(read_text({"abcdefg"}, "(a3)", t).ok());  // w < len: left-justified
  EXPECT_EQ(t.view(), "abc  ");
  ASSERT_TRUE(read_text({"ab"}, "(a)", t).ok());  // short record: blanks
  EXPECT_EQ(t.view(), "ab   ");
  ASSERT_TRUE(read_text({"a,b,c"}, "(a)", t).ok());  // commas are text
  EXPECT_EQ(t.view(), "a,b,c");
  std::string mask(11, '?');
  ASSERT_TRUE(read_text({"          YNNYYNNNNNN"}, "(10x,11a1)", chars(mask)).ok());
  EXPECT_EQ(mask, "YNNYYNNNNNN");
}

TEST(FormatRead, DecadeLineLayout) {
  Text id(6);
  std::int32_t decade = 0;
  std::vector<std::int32_t> w(20, -1);
  ASSERT_TRUE(read_text({"ABC01 1900 123 45 678"}, "(A,T7,I4,10(I4,I3))", id, decade, w).ok());
  EXPECT_EQ(id.view(), "ABC01 ");
  EXPECT_EQ(decade, 1900);
  EXPECT_EQ(w[0], 123);
  EXPECT_EQ(w[1], 45);
  EXPECT_EQ(w[2], 678);
  EXPECT_EQ(w[3], 0);  // past the record's end
  EXPECT_EQ(w[19], 0);
}

TEST(FormatRead, SlashAndReversionReadNextRecords) {
  std::vector<std::int32_t> v(5, -1);
  StringSource src({"1 2", "3 4", "5 6", "7"});
  std::string err;
  auto f = parsed_format("(2i2)", &err);
  ASSERT_TRUE(f);
  std::vector<Item> items{in_item(v)};
  ASSERT_TRUE(format_read(*f, items, src).ok());
  EXPECT_EQ(v, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(src.taken, 3u);

  std::int32_t a = 0, b = 0;
  ASSERT_TRUE(read_text({"1", "2"}, "(i1/i1)", a, b).ok());
  EXPECT_EQ(a * 10 + b, 12);
  ASSERT_TRUE(read_text({"x", "1", "y", "2"}, "(/i1)", a, b).ok());  // reversion to the start
  EXPECT_EQ(a * 10 + b, 12);
}

TEST(FormatRead, MissingRecordsGiveEnd) {
  std::int32_t a = 0, b = 0;
  EXPECT_EQ(read_text({}, "(i1)", a).status, IoStatus::End);
  EXPECT_EQ(read_text({"1"}, "(i1/i1)", a, b).status, IoStatus::End);
  EXPECT_EQ(read_text({"1"}, "(i1)", a, b).status, IoStatus::End);
  // No items: one record is still taken.
  StringSource src({"x", "y"});
  std::string err;
  auto f = parsed_format("(a)", &err);
  ASSERT_TRUE(format_read(*f, {}, src).ok());
  EXPECT_EQ(src.taken, 1u);
}

TEST(FormatRead, LeftTabRereadsCharacters) {
  std::int32_t a = 0, b = 0;
  ASSERT_TRUE(read_text({"12345"}, "(i3,tl2,i3)", a, b).ok());
  EXPECT_EQ(a, 123);
  EXPECT_EQ(b, 234);
  ASSERT_TRUE(read_text({"12345"}, "(t4,i2,t1,i2)", a, b).ok());
  EXPECT_EQ(a, 45);
  EXPECT_EQ(b, 12);
}

TEST(FormatRead, ItemTypeMustFitDescriptor) {
  float x = 0;
  std::int32_t i = 0;
  Text t(3);
  EXPECT_EQ(read_text({"1"}, "(i5)", x).status, IoStatus::Error);
  EXPECT_EQ(read_text({"1"}, "(f5.0)", i).status, IoStatus::Error);
  EXPECT_EQ(read_text({"1"}, "(f5.0)", t).status, IoStatus::Error);
  EXPECT_EQ(read_text({"1"}, "(a)", x).status, IoStatus::Error);
}

// A read that notes what it passed over: which numeric fields were blank (read as 0), in which
// record of the read, and the field a further value would have taken when the items ran out
// inside a record; and the record each value was read from (over "/", reversion, blank lines
// and fields past a record's end).
struct NotesCase {
  std::vector<std::string> records;
  const char* fmt;
  int n_values;
  const char* blanks;      // "value@record ..." of the blank fields
  const char* next_field;  // the field after the last value read, ";" marking its end
  const char* records_of = nullptr;  // ReadNotes::record_of of each value (from 1), when given
};

TEST(FormatRead, NotesBlankFieldsTheNextFieldAndTheRecordOfEachValue) {
  const NotesCase cases[] = {
      {{"  1.0  2.0  3.0"}, "(3f5.1)", 3, "", ";", "1 1 1"},
      {{"  1.0       3.0"}, "(3f5.1)", 3, "1@0", ";"},              // a blank field
      {{"  1.0"}, "(3f5.1)", 3, "1@0 2@0", ";", "1 1 1"},           // a line that ends early
      {{"  1.0  2.0", "", "  5.0"}, "(2f5.1)", 5, "2@1 3@1", ";"},  // a blank line
      {{"1.0,,3.0"}, "(3f5.1)", 3, "1@0", ";"},                     // nothing before a comma
      {{"1951       2.0"}, "(f4.0,2f5.1)", 3, "1@0", ";"},
      {{""}, "(f4.0)", 1, "0@0", ";"},
      {{"  1.0  2.0  3.0"}, "(3f5.1)", 2, "", "  3.0;"},  // one more value in the line
      {{"  1.0  2.0"}, "(3f5.1)", 2, "", ";"},            // the line ends with the values
      {{"  1.0  2.0  9.0"}, "(5(f5.1))", 2, "", "  9.0;"},
      {{"  1.0  2.0  3.0"}, "(2f5.1)", 2, "", ";"},     // the format ends first
      {{"  1.0  2.0   ab"}, "(2f5.1,a5)", 2, "", ";"},  // a text field is no value
      {{"  1.0  2.0", "  3.0  4.0", "  5.0"}, "(2f5.1)", 5, "", ";", "1 1 2 2 3"},  // reversion
      {{"  1.0", "text", "  2.0"}, "(f5.1//f5.1)", 2, "", ";", "1 3"},              // "/" twice
      {{"  1.0", "", "  3.0"}, "(f5.1)", 3, "1@1", ";", "1 2 3"},                   // a blank line
      {{"1951", "  1.0  2.0"}, "(f4.0/2(f5.1))", 3, "", ";", "1 2 2"},
  };
  for (const NotesCase& c : cases) {
    std::string err;
    auto f = parsed_format(c.fmt, &err);
    ASSERT_TRUE(f) << err;
    std::vector<float> v(static_cast<std::size_t>(c.n_values), -1.0f);
    std::vector<Item> items{in_item(v)};
    StringSource src(c.records);
    ReadNotes notes;
    notes.next_field = "stale";
    ASSERT_TRUE(format_read(*f, items, src, &notes).ok()) << c.fmt;
    std::string blanks;
    for (const BlankField& b : notes.blank_fields)
      blanks +=
          (blanks.empty() ? "" : " ") + std::to_string(b.value) + "@" + std::to_string(b.record);
    EXPECT_EQ(blanks, c.blanks) << c.fmt << " of " << c.records[0];
    EXPECT_EQ(notes.next_field + ";", c.next_field) << c.fmt << " of " << c.records[0];
    if (c.records_of == nullptr) continue;
    std::string records;
    for (std::size_t k = 0; k < v.size(); ++k)
      records += (k == 0 ? "" : " ") + std::to_string(notes.record_of(k));
    EXPECT_EQ(records, c.records_of) << c.fmt << " of " << c.records[0];
  }
}

// A read that stops on a field that does not convert notes that field: its value (from 0), its
// record, its first column and its characters, for a message that names it.
TEST(FormatRead, NotesTheFieldThatDoesNotRead) {
  const struct {
    std::vector<std::string> records;
    const char* fmt;
    const char* bad;  // "value@record:column 'text'", or "" for a read that ends well
  } cases[] = {
      {{"1930   NA  2.0"}, "(i4,2f5.1)", "1@0:5 '   NA'"},
      {{"1930  1.0    M"}, "(i4,2f5.1)", "2@0:10 '    M'"},
      {{"19x0  1.0  2.0"}, "(i4,2f5.1)", "0@0:1 '19x0'"},
      {{"1930", " *** "}, "(i4/f5.1,f5.1)", "1@1:1 ' *** '"},
      {{"1930  1.0  2.0"}, "(i4,2f5.1)", ""},
  };
  for (const auto& c : cases) {
    std::string err;
    auto f = parsed_format(c.fmt, &err);
    ASSERT_TRUE(f) << err;
    std::int32_t year = 0;
    std::vector<float> v(2, 0.0f);
    std::vector<Item> items{in_item(year), in_item(v)};
    StringSource src(c.records);
    ReadNotes notes;
    const IoResult r = format_read(*f, items, src, &notes);
    EXPECT_EQ(r.ok(), !notes.bad_field.has_value()) << c.fmt << " of " << c.records[0];
    std::string bad;
    if (notes.bad_field)
      bad = std::to_string(notes.bad_field->value) + "@" + std::to_string(notes.bad_field->record) +
            ":" + std::to_string(notes.bad_field->column) + " '" + notes.bad_field->text + "'";
    EXPECT_EQ(bad, c.bad) << c.fmt << " of " << c.records[0];
  }
}

}  // namespace
}  // namespace textio
