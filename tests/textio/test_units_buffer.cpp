// Buffer reads and writes: typed answers converted under a format, records written into a
// text or a part of one.
#include <gtest/gtest.h>

#include <string>

#include "fatal_message.h"
#include "textio/io.h"

namespace {

using textio::IoStatus;
using textio::Text;

// Converts text held in memory with the same kind of formats as unit reads and writes, without
// opening a unit. Reads return a status the caller can test, while a write that does not fit
// throws a fatal error.
TEST(BufferRead, ConvertsTypedAnswers) {
  float x = 0;
  Text answer(5, "5");
  // The padding blanks do not count as digits: 5 with three implied decimals gives 5/1000, not
  // 50000/1000.
  ASSERT_TRUE(textio::read_buffer(answer.view(), "(f5.3)", x).ok());
  EXPECT_FLOAT_EQ(x, 0.005f);  // the implied decimal point
  std::int32_t year = 0;
  ASSERT_TRUE(textio::read_buffer("1850", "(i4)", year).ok());
  EXPECT_EQ(year, 1850);
  ASSERT_TRUE(textio::read_buffer("    ", "(i4)", year).ok());
  EXPECT_EQ(year, 0);  // a blank answer converts to 0
  EXPECT_EQ(textio::read_buffer("y   ", "(i4)", year).status, IoStatus::Error);
}

TEST(BufferRead, TheTextIsOneRecord) {
  std::int32_t a = 0, b = 0;
  // The slash asks for a second record, which a buffer lacks, but the value converted before it
  // stays stored.
  EXPECT_EQ(textio::read_buffer("12  ", "(i2/i2)", a, b).status, IoStatus::End);
  EXPECT_EQ(a, 12);
}

TEST(BufferRead, BadFormatIsAnErrorOfTheRead) {
  std::int32_t a = 0;
  textio::IoResult r = textio::read_buffer("12", "i2", a);
  EXPECT_EQ(r.status, IoStatus::Error);
  EXPECT_NE(r.message.find("i2"), std::string::npos) << r.message;
}

TEST(BufferWrite, FillsTheTextBlankPadded) {
  Text t(10, "xxxxxxxxxx");
  textio::write_buffer(t, "(i4)", 12);
  EXPECT_EQ(t.view(), "  12      ");
}

TEST(BufferWrite, WritesIntoAPartOfAText) {
  std::string label = "Var    12 >";
  // Characters 4 to 8 are replaced, so "Var " and " >" must survive around the right-aligned 345.
  textio::write_buffer(std::span<char>(label.data() + 4, 5), "(i5)", 345);
  EXPECT_EQ(label, "Var   345 >");
}

TEST(BufferWrite, RecordLongerThanTheTextIsFatal) {
  Text t(3, "abc");
  const std::string m = textio_test::fatal_message([&] { textio::write_buffer(t, "(i6)", 12); });
  EXPECT_NE(m.find("WRITE on a text buffer"), std::string::npos) << m;
  EXPECT_EQ(t.view(), "abc");  // left as it was
  // Each value would fit in three characters; the second record is what makes this fatal.
  EXPECT_THROW(textio::write_buffer(t, "(i1/i1)", 1, 2), textio::FatalIoError);
}

}  // namespace
