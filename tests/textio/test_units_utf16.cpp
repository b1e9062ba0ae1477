// Files that begin with a UTF-16 byte-order mark (a spreadsheet's "Unicode text"): read as
// Latin-1 text one character a column, a character they cannot hold refused naming its line and
// column, and records written into them in UTF-16 again.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "textio/io.h"
#include "utf16_file.h"

namespace {

using harness::utf16_file;
using textio::OpenStatus;
using textio_test::TempFolder;

class Utf16 : public ::testing::Test {
 protected:
  void SetUp() override { textio::set_console(in_, out_, false); }
  void TearDown() override {
    textio::reset_units();
    textio::set_console(std::cin, std::cout, false);
  }
  // Every record of `contents` read whole, and the console text of a stop ("" when none).
  std::vector<std::string> records(const std::string& contents, std::string& stop) {
    tmp.write("u.txt", contents);
    textio::open(3, tmp.path("u.txt"), OpenStatus::Old);
    std::vector<std::string> out;
    out_.str("");
    stop.clear();
    try {
      for (std::string r; textio::try_read_record(3, r).ok();) out.push_back(r);
    } catch (const textio::ProgramStop& s) {
      EXPECT_EQ(s.kind, textio::StopKind::Failed);
      stop = out_.str();
    }
    textio::close(3);
    return out;
  }
  TempFolder tmp;
  std::istringstream in_;
  std::ostringstream out_;
};

TEST_F(Utf16, ReadAsLatin1TextOneCharacterAColumn) {
  const struct {
    const char* name;
    std::u16string text;
    std::vector<std::string> records;
  } cases[] = {
      {"tabs and cr lf", u"year\tOakN\r\n1901\t0.93\r\n", {"year    OakN", "1901    0.93"}},
      {"latin-1 characters", u"\u00D6land \u00E9t\u00E9\n", {"\xD6land \xE9t\xE9"}},
      {"cr cr lf and lone crs", u"a\r\r\nb\rc\r\r", {"a", "b", "c", ""}},
      {"no line end last", u"a\nb", {"a", "b"}},
      {"U+001A stands for itself", u"a\u001Ab", {"a\x1A" "b"}},
      {"the mark alone", u"", {}},
  };
  for (const auto& c : cases) {
    for (const bool big_endian : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (big_endian ? ", big-endian" : ", little-endian"));
      std::string stop;
      EXPECT_EQ(records(utf16_file(c.text, big_endian), stop), c.records);
      EXPECT_EQ(stop, "");
    }
  }
}

// The records before the refused one are read; the refusal names the file, the line and the
// column of the character (counted in characters of the line) and what to change.
TEST_F(Utf16, ACharacterBeyondLatin1IsRefusedNamingLineAndColumn) {
  const std::string beyond =
      " is beyond Latin-1, which is all that is read of a UTF-16 file: replace it, or save the "
      "file as plain text";
  const struct {
    const char* name;
    std::string contents;
    std::string message;  // after " *** <file>, "
  } cases[] = {
      {"euro sign", utf16_file(u"1901\t1.5\n1902\t2\u20AC5\n"),
       "line 2, column 7: the character U+20AC" + beyond},
      {"surrogate pair", utf16_file(u"1901\n\U0001F600\n", true),
       "line 2, column 1: the character U+1F600" + beyond},
      {"half of a surrogate pair", utf16_file(std::u16string(u"ab") + char16_t(0xD83D) + u"c"),
       "line 1, column 3: a broken UTF-16 character (U+D83D, half of a surrogate pair): save the "
       "file again as plain text"},
      {"an odd byte last", utf16_file(u"1901\n1902") + "\x31",
       "line 2, column 5: the UTF-16 file ends in half a character (an odd number of bytes): "
       "save it again as plain text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string stop;
    const std::vector<std::string> read = records(c.contents, stop);
    EXPECT_EQ(read.size(), c.message.starts_with("line 2") ? 1u : 0u);
    EXPECT_EQ(stop, "\n *** " + tmp.path("u.txt") + ", " + c.message + " ***\n");
  }
}

// Backspace steps over UTF-16 line ends, and what is written after the last record is UTF-16
// of the same byte order; a rewind and write keeps the byte-order mark.
TEST_F(Utf16, RecordsWrittenIntoAUtf16FileAreUtf16) {
  for (const bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    tmp.write("log.txt", utf16_file(u"a\r\r\nb\n", big_endian));
    textio::open(10, tmp.path("log.txt"), OpenStatus::Old);
    textio::Text line(5);
    textio::read(10, "(a)", line);
    textio::read(10, "(a)", line);
    textio::backspace(10);
    textio::backspace(10);
    textio::read(10, "(a)", line);
    EXPECT_EQ(line, "a");
    textio::read(10, "(a)", line);
    EXPECT_EQ(line, "b");
    EXPECT_EQ(textio::try_read(10, "(a)", line).status, textio::IoStatus::End);
    textio::backspace(10);
    textio::write(10, "(a)", "c\xE9");
    textio::close(10);
    EXPECT_EQ(tmp.read("log.txt"), utf16_file(u"a\r\r\nb\nc\u00E9\n", big_endian));
    textio::open(10, tmp.path("log.txt"), OpenStatus::Old);
    textio::rewind(10);
    textio::write(10, "(a)", "new");
    textio::close(10);
    EXPECT_EQ(tmp.read("log.txt"), utf16_file(u"new\n", big_endian));
  }
}

}  // namespace
