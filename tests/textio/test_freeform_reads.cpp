// The free-form read: separators, null values, repeat factors, "/", blank records, texts,
// conversion errors and end of file, as a table of cases; then on units.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "fatal_message.h"
#include "temp_folder.h"
#include "textio/freeform.h"
#include "textio/io.h"

namespace {

using textio::IoStatus;
using textio::Text;

class LineSource final : public textio::RecordSource {
 public:
  explicit LineSource(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool next(std::string_view& record) override {
    if (used_ == lines_.size()) return false;
    record = lines_[used_++];
    return true;
  }
  std::size_t used() const { return used_; }

 private:
  std::vector<std::string> lines_;
  std::size_t used_ = 0;
};

struct FreeCase {
  std::vector<std::string> lines;
  const char* kinds;     // one letter per item: i integer, f 4-byte real, d 8-byte real, a text(6)
  const char* expected;  // the items after the read ("|" between), unread ones keep -1 / "init"
  IoStatus status;
  std::size_t records;   // records the read consumed
};

std::string run_case(const FreeCase& c, IoStatus& status, std::size_t& records) {
  std::string kinds = c.kinds;
  std::vector<std::int32_t> ints(kinds.size(), -1);
  std::vector<float> floats(kinds.size(), -1.0f);
  std::vector<double> doubles(kinds.size(), -1.0);
  std::vector<Text> texts(kinds.size(), Text(6, "init"));
  std::vector<textio::Item> items;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    switch (kinds[k]) {
      case 'i': items.push_back(textio::in_item(ints[k])); break;
      case 'f': items.push_back(textio::in_item(floats[k])); break;
      case 'd': items.push_back(textio::in_item(doubles[k])); break;
      default: items.push_back(textio::in_item(texts[k])); break;
    }
  }
  LineSource src(c.lines);
  status = textio::detail::free_form_read(items, src).status;
  records = src.used();
  std::string out;
  char buf[64];
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (k > 0) out += "|";
    switch (kinds[k]) {
      case 'i': out += std::to_string(ints[k]); break;
      case 'f': std::snprintf(buf, sizeof buf, "%g", static_cast<double>(floats[k])); out += buf; break;
      case 'd': std::snprintf(buf, sizeof buf, "%.17g", doubles[k]); out += buf; break;
      default: out += "'" + std::string(texts[k].view()) + "'"; break;
    }
  }
  return out;
}

TEST(FreeForm, TableOfCases) {
  constexpr IoStatus Ok = IoStatus::Ok, Err = IoStatus::Error, End = IoStatus::End;
  const std::vector<FreeCase> cases = {
      // separators
      {{"1 2 3"}, "iii", "1|2|3", Ok, 1},
      {{"1,2,3"}, "iii", "1|2|3", Ok, 1},
      {{"  1 ,  2 ,3  "}, "iii", "1|2|3", Ok, 1},
      {{"1\t2 \t 3"}, "iii", "1|2|3", Ok, 1},
      {{"1", ",2 3"}, "iii", "1|2|3", Ok, 2},  // a comma after a record end separates
      // values over several records, blank records skipped
      {{"7 8", "", "   ", "9"}, "iii", "7|8|9", Ok, 4},
      {{"", "1 2", "3 4"}, "iii", "1|2|3", Ok, 3},
      // the rest of the last record is not read
      {{"1 2 3 junk", "next"}, "iii", "1|2|3", Ok, 1},
      // null values keep their items
      {{"1,,3"}, "iii", "1|-1|3", Ok, 1},
      {{",5 6"}, "iii", "-1|5|6", Ok, 1},
      {{"1 , , 3"}, "iii", "1|-1|3", Ok, 1},
      {{"1,", ",2 3"}, "iii", "1|-1|2", Ok, 2},
      {{",,,"}, "iii", "-1|-1|-1", Ok, 1},
      // repeat factors
      {{"3*4"}, "iii", "4|4|4", Ok, 1},
      {{"4*1"}, "iii", "1|1|1", Ok, 1},
      {{"2*5 6"}, "iii", "5|5|6", Ok, 1},
      {{"2*,1"}, "iii", "-1|-1|1", Ok, 1},
      {{"1 2*"}, "iii", "1|-1|-1", Ok, 1},
      {{"2*2.5 7"}, "ffi", "2.5|2.5|7", Ok, 1},
      {{"0*5"}, "iii", "-1|-1|-1", Err, 1},
      // "/" ends the read
      {{"1 2/"}, "iii", "1|2|-1", Ok, 1},
      {{"1 2 / 3"}, "iii", "1|2|-1", Ok, 1},
      {{"/"}, "iii", "-1|-1|-1", Ok, 1},
      {{"1", "/", "5"}, "iii", "1|-1|-1", Ok, 2},
      {{"3*/"}, "iii", "-1|-1|-1", Ok, 1},
      // integers
      {{"+7 -8 0"}, "iii", "7|-8|0", Ok, 1},
      {{"2147483647 -2147483648 1"}, "iii", "2147483647|-2147483648|1", Ok, 1},
      {{"2147483648"}, "iii", "-1|-1|-1", Err, 1},
      {{"1 5. 3"}, "iii", "1|-1|-1", Err, 1},
      {{"1 1e3 3"}, "iii", "1|-1|-1", Err, 1},
      {{"1 x 3"}, "iii", "1|-1|-1", Err, 1},
      {{"1 '2' 3"}, "iii", "1|-1|-1", Err, 1},
      // reals
      {{"1.5d2 -0.5e-2 1+2"}, "fff", "150|-0.005|100", Ok, 1},
      {{".5 1 -3."}, "fff", "0.5|1|-3", Ok, 1},
      {{"1E+3 2e-1 -4Q1"}, "fff", "1000|0.2|-40", Ok, 1},
      {{"1e40 -inf nan"}, "fff", "inf|-inf|nan", Ok, 1},
      {{"0.1"}, "d", "0.10000000000000001", Ok, 1},
      {{"1.5 . 3"}, "fff", "1.5|-1|-1", Err, 1},
      {{"1.5 1e 3"}, "fff", "1.5|-1|-1", Err, 1},
      {{"1.5 1.2.3 3"}, "fff", "1.5|-1|-1", Err, 1},
      {{"1.5 - 3"}, "fff", "1.5|-1|-1", Err, 1},
      // texts: unquoted up to a blank, comma or "/", quoted with doubled quotes, cut to length
      {{"1 2 abc"}, "ffa", "1|2|'abc   '", Ok, 1},
      {{"1 2 'a b, c'"}, "ffa", "1|2|'a b, c'", Ok, 1},
      {{"1 2 \"it\"\"s\""}, "ffa", "1|2|'it\"s  '", Ok, 1},
      {{"1 2 'it''s'"}, "ffa", "1|2|'it's  '", Ok, 1},
      {{"1 2 abc/def"}, "ffa", "1|2|'abc   '", Ok, 1},
      {{"1 2 abcdefghij"}, "ffa", "1|2|'abcdef'", Ok, 1},
      {{"1 2 'multi", "line'"}, "ffa", "1|2|'multil'", Ok, 2},
      {{"1 2 ''"}, "ffa", "1|2|'      '", Ok, 1},
      {{"x,y 12"}, "aaa", "'x     '|'y     '|'12    '", Ok, 1},
      {{"2*'q r'"}, "aai", "'q r   '|'q r   '|-1", End, 1},
      // end of file before the items are read
      {{}, "iii", "-1|-1|-1", End, 0},
      {{"1 2"}, "iii", "1|2|-1", End, 1},
      {{"1", "", ""}, "iii", "1|-1|-1", End, 3},
      {{"1 2 'open"}, "ffa", "1|2|'init  '", End, 1},
  };
  for (const FreeCase& c : cases) {
    std::string shown;
    for (const std::string& l : c.lines) shown += l + "\\n";
    SCOPED_TRACE(shown + " into " + c.kinds);
    IoStatus status;
    std::size_t records = 0;
    EXPECT_EQ(run_case(c, status, records), c.expected);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(records, c.records);
  }
}

TEST(FreeForm, ArraysStridedRowsAndCharacterViews) {
  // A row of a 3 x 2 column-major matrix, then two 2-character fields of one text.
  float m[6] = {0, 0, 0, 0, 0, 0};
  std::string flags = "....";
  LineSource src({"1.5 2.5", "ab cd"});
  std::array<textio::Item, 2> items{textio::in_item(textio::Strided<float>{&m[1], 2, 3}),
                                    textio::in_item(textio::chars(flags, 2))};
  ASSERT_TRUE(textio::detail::free_form_read(items, src).ok());
  EXPECT_EQ(m[1], 1.5f);
  EXPECT_EQ(m[4], 2.5f);
  EXPECT_EQ(m[0] + m[2] + m[3] + m[5], 0.0f);
  EXPECT_EQ(flags, "abcd");
}

TEST(FreeForm, ErrorMessageNamesTheValueAndItem) {
  std::int32_t a = 0, b = 0;
  LineSource src({"5 x7"});
  std::array<textio::Item, 2> items{textio::in_item(a), textio::in_item(b)};
  textio::IoResult r = textio::detail::free_form_read(items, src);
  EXPECT_EQ(r.status, IoStatus::Error);
  EXPECT_NE(r.message.find("'x7'"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("item 2"), std::string::npos) << r.message;
}

// A value that does not read is quoted with its control characters as escapes (a NUL as \0),
// by the free-form and the formatted read alike: the console shows what the line holds (a
// UTF-16 file read without its mark), and a fatal error's message is not cut at the NUL. A NUL
// in a fixed field is a character that does not read, not the end of the field (1\0.5 was
// read as 1 under F8.3).
TEST(FreeForm, ControlCharactersOfAValueThatDoesNotReadAreShownAsEscapes) {
  const struct {
    const char* fmt;  // nullptr: free form
    std::string text;
    const char* message;
  } cases[] = {
      {nullptr, std::string("1\0" "9\0", 4), "cannot read '1\\09\\0' as a real number (item 1)"},
      {nullptr, "1\x1B[2J", "cannot read '1\\x1B[2J' as a real number (item 1)"},
      {"(f8.3)", std::string("1\0.5", 4),
       "Bad input for item 1 under F8.3: bad character in real field \"1\\0.5\""},
      {"(i4)", "19\x7F" "1", "Bad input for item 1 under I4: bad integer field \"19\\x7F1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    float v = 0;
    textio::IoResult r;
    if (c.fmt == nullptr) {
      LineSource src({c.text});
      std::array<textio::Item, 1> items{textio::in_item(v)};
      r = textio::detail::free_form_read(items, src);
    } else if (c.fmt[1] == 'i') {
      std::int32_t n = 0;
      r = textio::read_buffer(c.text, c.fmt, n);
    } else {
      r = textio::read_buffer(c.text, c.fmt, v);
    }
    EXPECT_EQ(r.status, IoStatus::Error);
    EXPECT_EQ(r.message, c.message);
  }
}

class FreeFormUnits : public ::testing::Test {
 protected:
  void TearDown() override { textio::reset_units(); }
  textio_test::TempFolder tmp;
};

TEST_F(FreeFormUnits, EachReadStartsOnANewRecord) {
  tmp.write("t.txt", "1990 1 2 extra\n\n1991\t3\n4\n");
  textio::open(3, tmp.path("t.txt"), textio::OpenStatus::Old);
  std::int32_t year = 0;
  float v[2] = {0, 0};
  textio::read_free(3, year, std::span<float>(v));
  EXPECT_EQ(year, 1990);
  EXPECT_EQ(v[1], 2.0f);
  textio::read_free(3, year, std::span<float>(v));
  EXPECT_EQ(year, 1991);
  EXPECT_EQ(v[0], 3.0f);
  EXPECT_EQ(v[1], 4.0f);
  EXPECT_EQ(textio::try_read_free(3, year).status, IoStatus::End);
  EXPECT_THROW(textio::read_free(3, year), textio::FatalIoError);
}

TEST_F(FreeFormUnits, UnguardedConversionErrorIsFatalNamingTheLine) {
  tmp.write("t.txt", "1\n2\nabc\n");
  textio::open(3, tmp.path("t.txt"), textio::OpenStatus::Old);
  std::int32_t a = 0, b = 0, c = 0;
  const std::string m = textio_test::fatal_message([&] { textio::read_free(3, a, b, c); });
  EXPECT_NE(m.find("READ on unit 3"), std::string::npos) << m;
  EXPECT_NE(m.find("line 3"), std::string::npos) << m;
  EXPECT_NE(m.find("'abc'"), std::string::npos) << m;
  tmp.write("nul.txt", std::string("1 2 0\0.5\n", 9));
  textio::open(4, tmp.path("nul.txt"), textio::OpenStatus::Old);
  const std::string nul = textio_test::fatal_message([&] { textio::read_free(4, a, b, c); });
  EXPECT_TRUE(nul.ends_with("line 1): cannot read '0\\0.5' as an integer (item 3)")) << nul;
}

// The notes of a read on a unit give the line of each value: blank lines passed over, a
// repeat factor counted as its values, plain or with the cells checked.
TEST_F(FreeFormUnits, NotesGiveTheLineOfEachValue) {
  tmp.write("t.txt", "title\n\n1 2\n\n3*4\n5 6\n");
  for (const textio::CellRule rule : {textio::CellRule::None, textio::CellRule::Values}) {
    textio::open(3, tmp.path("t.txt"), textio::OpenStatus::Old);
    Text title(5);
    textio::read(3, "(a)", title);
    float v[7] = {};
    textio::ReadNotes notes;
    textio::read_free(3, {.cells = rule, .notes = &notes}, std::span<float>(v));
    std::string lines;
    for (std::size_t k = 0; k < 7; ++k)
      lines += (k == 0 ? "" : " ") + std::to_string(notes.record_of(k));
    EXPECT_EQ(lines, "3 3 5 5 5 6 6");
    EXPECT_EQ(notes.records_before, 1);
    textio::close(3);
  }
}

}  // namespace
