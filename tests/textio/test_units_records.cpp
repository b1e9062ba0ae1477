// Units and the record reader: record ends, TAB expansion, long records, positioning after
// failed reads, backspace, rewind and truncation, open statuses, scratch files, refused double
// connections and the permissions of new files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fatal_message.h"
#include "temp_folder.h"
#include "textio/io.h"

namespace {

using textio::IoStatus;
using textio::OpenStatus;
using textio::Text;
using textio_test::ScopedEnv;
using textio_test::TempFolder;

class Units : public ::testing::Test {
 protected:
  void TearDown() override { textio::reset_units(); }
  TempFolder tmp;
};

// Every record of the unit up to the end of file, read whole with "(a)".
std::vector<std::string> all_records(int unit, std::size_t len = 200) {
  std::vector<std::string> out;
  Text line(len);
  while (textio::try_read(unit, "(a)", line).status == IoStatus::Ok) {
    out.emplace_back(line.trimmed());
  }
  return out;
}

struct RecordCase {
  const char* name;
  const char* contents;
  const char* tabsize;  // nullptr: TABSIZE unset
  std::vector<std::string> records;
};

// The tab width is read when the unit opens, so each case sets TABSIZE before its open.
// Records end in ";" where trailing blanks matter.
TEST_F(Units, RecordReaderSplitsTidiesAndExpandsTabs) {
  const std::vector<RecordCase> cases = {
      {"lf", "a\nb\n", nullptr, {"a", "b"}},
      {"crlf", "a\r\nb\r\n", nullptr, {"a", "b"}},
      {"no final lf", "a\nlast", nullptr, {"a", "last"}},
      {"crlf without final lf", "a\r\nlast\r", nullptr, {"a", "last"}},
      {"empty file", "", nullptr, {}},
      {"empty records", "\n\n", nullptr, {"", ""}},
      {"tab default 8", "a\tb;", nullptr, {"a       b;"}},
      {"tab at a stop", "12345678\tx;", nullptr, {"12345678        x;"}},
      {"two tabs", "\t\t;", "8", {"                ;"}},
      {"tab width 4", "ab\tc\t;", "4", {"ab  c   ;"}},
      {"tab width 0 keeps tabs", "a\tb;", "0", {"a\tb;"}},
      {"a lone cr ends a record", "a\r\tb;", nullptr, {"a", "        b;"}},
      {"cr line ends (old Mac files)", "a\rb\r\rc", nullptr, {"a", "b", "", "c"}},
      {"cr cr lf (a cr lf file converted again)", "a\r\r\nb\r\r\n", nullptr, {"a", "b"}},
      {"cr cr cr lf", "a\r\r\r\nb", nullptr, {"a", "b"}},
      {"empty records ended by cr cr lf", "\r\r\n\r\r\nc", nullptr, {"", "", "c"}},
      {"crs at the end of the file", "a\r\r", nullptr, {"a", ""}},
      {"byte-order mark at the start", "\357\273\2771901\t2;\n", nullptr, {"1901    2;"}},
      {"byte-order mark alone", "\357\273\277", nullptr, {""}},
      {"byte-order mark after the start is kept",
       "a\n\357\273\277b",
       nullptr,
       {"a", "\357\273\277b"}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv env("TABSIZE", c.tabsize);
    tmp.write("r.txt", c.contents);
    textio::open(3, tmp.path("r.txt"), OpenStatus::Old);
    EXPECT_EQ(all_records(3), c.records);
    textio::close(3);
  }
}

TEST_F(Units, TabWidthIsTakenWhenTheUnitOpens) {
  tmp.write("t.txt", "a\tb;\na\tb;\n");
  ScopedEnv env("TABSIZE", "4");
  textio::open(3, tmp.path("t.txt"), OpenStatus::Old);
  ::setenv("TABSIZE", "2", 1);
  EXPECT_EQ(all_records(3), (std::vector<std::string>{"a   b;", "a   b;"}));
}

TEST_F(Units, RecordsOfAnyLength) {
  // gridclip reads lines of about 96,000 characters; the second line is longer than the
  // reader's initial buffer.
  std::string l1(96000, 'x');
  std::string l2 = std::string(700000, 'y') + "z";
  tmp.write("long.txt", l1 + "\n" + l2 + "\nend\n");
  textio::open(3, tmp.path("long.txt"), OpenStatus::Old);
  Text line(800000);
  ASSERT_EQ(textio::try_read(3, "(a)", line).status, IoStatus::Ok);
  EXPECT_EQ(line.trimmed(), l1);
  ASSERT_EQ(textio::try_read(3, "(a)", line).status, IoStatus::Ok);
  EXPECT_EQ(line.trimmed(), l2);
  ASSERT_EQ(textio::try_read(3, "(a)", line).status, IoStatus::Ok);
  EXPECT_EQ(line.trimmed(), "end");
  EXPECT_EQ(textio::try_read(3, "(a)", line).status, IoStatus::End);
}

// A record read whole, for checks of what stands beyond a format's fields: any length, TABs
// expanded, and the position after it as after any read.
TEST_F(Units, WholeRecordReads) {
  const std::string l1 = std::string(300000, 'x') + "z";
  tmp.write("whole.txt", l1 + "\na\tb  \r\n");
  textio::open(3, tmp.path("whole.txt"), OpenStatus::Old);
  std::string record;
  ASSERT_EQ(textio::try_read_record(3, record).status, IoStatus::Ok);
  EXPECT_EQ(record, l1);
  ASSERT_EQ(textio::try_read_record(3, record).status, IoStatus::Ok);
  EXPECT_EQ(record, "a       b  ");
  EXPECT_EQ(textio::records_before(3), 2);
  textio::backspace(3);
  ASSERT_EQ(textio::try_read_record(3, record).status, IoStatus::Ok);
  EXPECT_EQ(record, "a       b  ");
  EXPECT_EQ(textio::try_read_record(3, record).status, IoStatus::End);
}

// TAB expansion stops at the record bound: a line of TABs under the widest tab stops is
// delivered up to 10,000,000 characters; one TAB more is fatal even to a guarded read, naming
// the file and the record, instead of a thousandfold blow-up of the line.
TEST_F(Units, RecordLongerThanTheBoundAfterTabExpansionIsFatal) {
  ScopedEnv env("TABSIZE", "1000");
  // 10000 TABs of 1000 columns make exactly the bound; one character more is too long.
  tmp.write("tabs.txt",
            "title\n" + std::string(10000, '\t') + "\n" + std::string(10000, '\t') + "x\nafter\n");
  textio::open(3, tmp.path("tabs.txt"), OpenStatus::Old);
  Text line(10);
  ASSERT_EQ(textio::try_read(3, "(a)", line).status, IoStatus::Ok);
  ASSERT_EQ(textio::try_read(3, "(a)", line).status, IoStatus::Ok);
  EXPECT_TRUE(line.is_blank());
  for (bool guarded : {true, false}) {
    SCOPED_TRACE(guarded ? "guarded read" : "free-form read");
    const std::string m = textio_test::fatal_message([&] {
      if (guarded) {
        (void)textio::try_read(3, "(a)", line);
      } else {
        float v = 0;
        (void)textio::try_read_free(3, v);
      }
    });
    EXPECT_NE(m.find("READ on unit 3 (file '" + tmp.path("tabs.txt") + "', line 3)"),
              std::string::npos)
        << m;
    EXPECT_NE(m.find("longer than 10000000 characters with its TABs expanded (tab width 1000)"),
              std::string::npos)
        << m;
    // The position is after the refused record: a backspace steps back to it.
    if (guarded) textio::backspace(3);
  }
  ASSERT_EQ(textio::try_read(3, "(a)", line).status, IoStatus::Ok);
  EXPECT_EQ(line.trimmed(), "after");
}

TEST_F(Units, RecordLongerThanTheBoundIsFatalWithoutTabs) {
  tmp.write("long.txt", std::string(10000001, 'y') + "\n");
  textio::open(3, tmp.path("long.txt"), OpenStatus::Old);
  Text line(10);
  const std::string m = textio_test::fatal_message([&] { (void)textio::try_read(3, "(a)", line); });
  EXPECT_NE(m.find("line 1): the line is longer than 10000000 characters"), std::string::npos)
      << m;
  EXPECT_EQ(m.find("TABs"), std::string::npos) << m;
}

// Fault mended: a file that never ends a line (/dev/zero) grew the read buffer without end.
// The reader looks no further than the bound for a line end (here in a file of 16 MB of zero
// bytes, holes that take no room); a line of the bound ended by CR LF is still whole.
TEST_F(Units, AFileThatNeverEndsALineIsReadNoFurtherThanTheBound) {
  tmp.write("zeros.txt", "");
  std::filesystem::resize_file(tmp.path("zeros.txt"), 16 << 20);
  textio::open(3, tmp.path("zeros.txt"), OpenStatus::Old);
  Text line(10);
  const std::string m = textio_test::fatal_message([&] { (void)textio::try_read(3, "(a)", line); });
  EXPECT_NE(m.find("READ on unit 3 (file '" + tmp.path("zeros.txt") +
                   "', line 1): the line is longer than 10000000 characters"),
            std::string::npos)
      << m;
  for (const char* line_end : {"\r\n", "\r\r\n"}) {
    tmp.write("crlf.txt", std::string(10000000, 'y') + line_end + "z\n");
    textio::open(4, tmp.path("crlf.txt"), OpenStatus::Old);
    std::string record;
    ASSERT_EQ(textio::try_read_record(4, record).status, IoStatus::Ok);
    EXPECT_EQ(record.size(), 10000000u);
    ASSERT_EQ(textio::try_read_record(4, record).status, IoStatus::Ok);
    EXPECT_EQ(record, "z");
    textio::close(4);
  }
}

TEST_F(Units, FailedMultiRecordReadLeavesFileAfterTheFailingRecord) {
  tmp.write("d.txt", "1\n2\nx\n4\n");
  textio::open(3, tmp.path("d.txt"), OpenStatus::Old);
  std::int32_t a = 0, b = 0, c = 0;
  EXPECT_EQ(textio::try_read(3, "(i4/i4/i4)", a, b, c).status, IoStatus::Error);
  textio::backspace(3);
  Text line(10);
  textio::read(3, "(a)", line);
  EXPECT_EQ(line, "x");
  textio::read(3, "(a)", line);
  EXPECT_EQ(line, "4");
}

TEST_F(Units, FailedFreeFormReadLeavesFileAfterTheFailingRecord) {
  tmp.write("d.txt", "1\n\n2 x 3\n5\n");
  textio::open(3, tmp.path("d.txt"), OpenStatus::Old);
  std::int32_t v[3] = {0, 0, 0};
  EXPECT_EQ(textio::try_read_free(3, std::span<std::int32_t>(v)).status, IoStatus::Error);
  textio::backspace(3);
  Text line(10);
  textio::read(3, "(a)", line);
  EXPECT_EQ(line, "2 x 3");
}

TEST_F(Units, BackspaceStepsBackOneRecord) {
  tmp.write("b.txt", "one\ntwo\nthree");
  textio::open(3, tmp.path("b.txt"), OpenStatus::Old);
  Text line(10);
  textio::backspace(3);  // at the start: nothing happens
  textio::read(3, "(a)", line);
  textio::read(3, "(a)", line);
  textio::backspace(3);
  textio::read(3, "(a)", line);
  EXPECT_EQ(line, "two");
  textio::read(3, "(a)", line);
  EXPECT_EQ(line, "three");
  textio::backspace(3);  // over a last record without a line feed
  textio::read(3, "(a)", line);
  EXPECT_EQ(line, "three");
  textio::backspace(3);
  textio::backspace(3);
  textio::read(3, "(a)", line);
  EXPECT_EQ(line, "two");
}

// Every line end (LF, a run of CRs and LF, a lone CR) is read and stepped back over as one,
// also where it straddles the end of the read buffer (256 KiB) and must not give an empty
// record, and where a run of CRs reaches far past it.
TEST_F(Units, BackspaceStepsBackOverEveryLineEnd) {
  const std::string big(256 * 1024 - 1, 'q');
  const std::string crs(300000, '\r');
  const struct {
    const char* name;
    std::string contents;
    std::vector<std::string> records;
  } cases[] = {
      {"lf", "one\ntwo\nthree\n", {"one", "two", "three"}},
      {"crlf", "one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
      {"cr", "one\rtwo\rthree\r", {"one", "two", "three"}},
      {"mixed", "one\rtwo\r\nthree", {"one", "two", "three"}},
      {"crlf across the buffer end", big + "\r\ntwo\r\nthree", {big, "two", "three"}},
      {"cr cr lf", "one\r\r\ntwo\r\r\nthree\r\r\n", {"one", "two", "three"}},
      {"cr cr lf across the buffer end", big + "\r\r\ntwo\r\r\nthree", {big, "two", "three"}},
      {"cr cr, then lf past the buffer end",
       big.substr(1) + "\r\r\ntwo\r\r\nthree",
       {big.substr(1), "two", "three"}},
      {"lone crs across the buffer end", big + "\r\rtwo\rthree", {big, "", "two", "three"}},
      {"a long run of crs before lf", "one" + crs + "\ntwo" + crs + "\nthree", {"one", "two", "three"}},
      {"a run of lone crs across the buffer end",
       "one\n" + big.substr(9) + crs.substr(0, 5000) + "three",
       [&] {
         std::vector<std::string> r{"one", big.substr(9)};
         r.resize(r.size() + 4999);
         r.push_back("three");
         return r;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tmp.write("b.txt", c.contents);
    textio::open(3, tmp.path("b.txt"), OpenStatus::Old);
    std::vector<std::string> records;
    for (std::string r; textio::try_read_record(3, r).ok();) records.push_back(r);
    EXPECT_EQ(records, c.records);
    textio::backspace(3);  // over the end of file
    textio::backspace(3);
    textio::backspace(3);
    Text line(big.size());
    textio::read(3, "(a)", line);
    EXPECT_EQ(line.trimmed(), c.records[c.records.size() - 2]);
    textio::close(3);
  }
}

TEST_F(Units, BackspaceOverLongRecordsOutsideTheBuffer) {
  std::string big(300000, 'q');
  tmp.write("b.txt", "first\n" + big + "\n" + big + "\nlast\n");
  textio::open(3, tmp.path("b.txt"), OpenStatus::Old);
  Text line(400000);
  for (int i = 0; i < 4; ++i) textio::read(3, "(a)", line);
  EXPECT_EQ(line, "last");
  textio::backspace(3);
  textio::backspace(3);
  textio::backspace(3);
  textio::backspace(3);
  textio::read(3, "(a)", line);
  EXPECT_EQ(line, "first");
}

TEST_F(Units, EndOfFileThenBackspaceThenWriteAppends) {
  tmp.write("log.txt", "a\nb\n");
  textio::open(10, tmp.path("log.txt"), OpenStatus::Old);
  EXPECT_EQ(all_records(10), (std::vector<std::string>{"a", "b"}));
  textio::backspace(10);  // steps back over the end of file only
  textio::write(10, "(a)", "c");
  textio::close(10);
  EXPECT_EQ(tmp.read("log.txt"), "a\nb\nc\n");
}

TEST_F(Units, WriteAfterLastRecordWithoutLineFeedStartsANewRecord) {
  tmp.write("log.txt", "a\nb");
  textio::open(10, tmp.path("log.txt"), OpenStatus::Old);
  EXPECT_EQ(all_records(10), (std::vector<std::string>{"a", "b"}));
  textio::write(10, "(a)", "c");
  textio::close(10);
  EXPECT_EQ(tmp.read("log.txt"), "a\nb\nc\n");  // "b" stays a record of its own
}

TEST_F(Units, RewindThenWriteTruncates) {
  textio::open(18, tmp.path("w.txt"), OpenStatus::Unknown);
  textio::write(18, "(a)", "one");
  textio::write(18, "(a)", "two");
  textio::write(18, "(a)", "three");
  textio::rewind(18);
  Text line(10);
  textio::read(18, "(a)", line);
  EXPECT_EQ(line, "one");
  textio::write(18, "(a)", "new");
  textio::rewind(18);
  EXPECT_EQ(all_records(18), (std::vector<std::string>{"one", "new"}));
  textio::rewind(18);
  textio::write(18, "(a)", "x");
  textio::close(18);
  EXPECT_EQ(tmp.read("w.txt"), "x\n");
}

TEST_F(Units, RecordEndedByDollarHasNoLineEnd) {
  textio::open(18, tmp.path("w.txt"), OpenStatus::New);
  textio::write(18, "('a=',$)");
  textio::write(18, "(i2)", 7);
  textio::close(18);
  EXPECT_EQ(tmp.read("w.txt"), "a= 7\n");
}

TEST_F(Units, OpenStatuses) {
  tmp.write("old.txt", "kept\n");
  EXPECT_EQ(textio::try_open(3, tmp.path("missing.txt"), OpenStatus::Old).status, IoStatus::Error);
  EXPECT_FALSE(std::filesystem::exists(tmp.path("missing.txt")));
  EXPECT_EQ(textio::try_open(3, tmp.path("old.txt"), OpenStatus::New).status, IoStatus::Error);
  EXPECT_EQ(tmp.read("old.txt"), "kept\n");
  EXPECT_TRUE(textio::try_open(3, tmp.path("old.txt"), OpenStatus::Old).ok());
  EXPECT_EQ(all_records(3), std::vector<std::string>{"kept"});
  textio::close(3);
  EXPECT_TRUE(textio::try_open(4, tmp.path("new.txt"), OpenStatus::New).ok());
  textio::close(4);
  EXPECT_TRUE(std::filesystem::exists(tmp.path("new.txt")));
  // UNKNOWN replaces an existing file: it holds only what this run writes.
  EXPECT_TRUE(textio::try_open(5, tmp.path("old.txt"), OpenStatus::Unknown).ok());
  textio::close(5);
  EXPECT_EQ(tmp.read("old.txt"), "");
  // A file name is blank-padded text: trailing blanks are not part of it.
  Text name(60, tmp.path("new.txt"));
  EXPECT_TRUE(textio::try_open(6, name.view(), OpenStatus::Old).ok());
  EXPECT_EQ(textio::try_open(7, "   ", OpenStatus::Unknown).status, IoStatus::Error);
  EXPECT_EQ(textio::try_open(7, tmp.dir().string(), OpenStatus::Old).status, IoStatus::Error);
}

TEST_F(Units, UnguardedOpenFailureIsFatalNamingStatementAndUnit) {
  const std::string m = textio_test::fatal_message(
      [&] { textio::open(12, tmp.path("missing.txt"), OpenStatus::Old); });
  EXPECT_NE(m.find("OPEN"), std::string::npos) << m;
  EXPECT_NE(m.find("unit 12"), std::string::npos) << m;
  EXPECT_NE(m.find("missing.txt"), std::string::npos) << m;
}

// Fault mended: a data file that was a FIFO ended the run with "Illegal seek" at its first read
// (or its open waited for a writer), and a device was read as a file. A file opened OLD must be
// a regular file; the refusal says what it is. Files the run writes may still be devices.
TEST_F(Units, ADataFileThatIsNotARegularFileIsRefusedAtItsOpen) {
  ASSERT_EQ(::mkfifo(tmp.path("fifo.txt").c_str(), 0444), 0);
  const struct {
    std::string file;
    const char* what;
  } cases[] = {
      {tmp.path("fifo.txt"), "a FIFO"}, {"/dev/zero", "a device"}, {"/dev/null", "a device"}};
  for (const auto& c : cases) {
    const textio::IoResult r = textio::try_open(3, c.file, OpenStatus::Old);
    EXPECT_EQ(r.status, IoStatus::Error) << c.file;
    EXPECT_EQ(r.message, "cannot open '" + c.file + "': it is " + c.what +
                             ", and the program reads regular files only");
    EXPECT_FALSE(textio::is_open(3));
  }
  EXPECT_TRUE(textio::try_open(4, "/dev/null", OpenStatus::Unknown).ok());
}

// Fault mended: a read that failed in the system (EIO of a failing disk) was a guarded read's
// error, which readers take for a heading and read on: the same read failed again without end.
// It is fatal to every kind of read. A file of the kernel gives EIO at offset 0: the memory of
// the reading process, whose first page is never mapped.
TEST_F(Units, AReadThatFailsInTheSystemIsFatalEvenWhenGuarded) {
  if (!textio::try_open(3, "/proc/self/mem", OpenStatus::Old).ok())
    GTEST_SKIP() << "this system lets no process read its own memory file";
  textio::close(3);
  const std::function<void()> reads[] = {
      [] {
        Text line(10);
        (void)textio::try_read(3, "(a)", line);
      },
      [] {
        float x = 0.0f;
        (void)textio::try_read_free(3, x);
      },
      [] {
        std::string record;
        (void)textio::try_read_record(3, record);
      }};
  for (const auto& read : reads) {
    textio::open(3, "/proc/self/mem", OpenStatus::Old);
    const std::string m = textio_test::fatal_message(read);
    EXPECT_EQ(m, " *** Fatal I/O error in READ on unit 3 (file '/proc/self/mem', line 0): read "
                 "failed on '/proc/self/mem': Input/output error");
    textio::close(3);
  }
}

TEST_F(Units, ScratchFileLivesInTmpdirUntilClosed) {
  TempFolder scratch_dir;
  ScopedEnv env("TMPDIR", scratch_dir.dir().c_str());
  textio::open(9, "ignored", OpenStatus::Scratch);
  textio::write(9, "(i4)", 1234);
  textio::write(9, "(a)", "text");
  textio::rewind(9);
  std::int32_t v = 0;
  textio::read(9, "(i4)", v);
  EXPECT_EQ(v, 1234);
  EXPECT_FALSE(std::filesystem::exists(tmp.path("ignored")));
  textio::close(9);
  EXPECT_TRUE(std::filesystem::is_empty(scratch_dir.dir()));
}

TEST_F(Units, FileAlreadyConnectedOnAnotherUnitIsRefused) {
  tmp.write("in.txt", "data\n");
  std::filesystem::create_directory(tmp.path("sub"));
  std::filesystem::create_symlink(tmp.path("in.txt"), tmp.path("link.txt"));
  textio::open(3, tmp.path("in.txt"), OpenStatus::Old);
  for (const std::string& other :
       {tmp.path("in.txt"), tmp.path("sub/../in.txt"), tmp.path("link.txt")}) {
    SCOPED_TRACE(other);
    for (OpenStatus s : {OpenStatus::Old, OpenStatus::Unknown, OpenStatus::New}) {
      textio::IoResult r = textio::try_open(4, other, s);
      EXPECT_EQ(r.status, IoStatus::Error);
      EXPECT_NE(r.message.find("already connected on unit 3"), std::string::npos) << r.message;
    }
  }
  // The input was not touched by the refused UNKNOWN open.
  EXPECT_EQ(all_records(3), std::vector<std::string>{"data"});
  EXPECT_FALSE(textio::is_open(4));
  // The same file on the same unit: stays connected.
  EXPECT_TRUE(textio::try_open(3, tmp.path("in.txt"), OpenStatus::Old).ok());
  textio::close(3);
  EXPECT_TRUE(textio::try_open(4, tmp.path("in.txt"), OpenStatus::Old).ok());
}

TEST_F(Units, NewFilesHonourUmask) {
  auto mode_of = [&](const char* name) {
    struct stat st {};
    ::stat(tmp.path(name).c_str(), &st);
    return st.st_mode & 0777;
  };
  {
    ScopedEnv env("UMASK", "027");
    textio::open(3, tmp.path("a.txt"), OpenStatus::Unknown);
    textio::open(4, tmp.path("b.txt"), OpenStatus::New);
    textio::close(3);
    textio::close(4);
    EXPECT_EQ(mode_of("a.txt"), 0640u);
    EXPECT_EQ(mode_of("b.txt"), 0640u);
  }
  {
    ScopedEnv env("UMASK", nullptr);
    mode_t process_mask = ::umask(0);
    ::umask(process_mask);
    textio::open(3, tmp.path("c.txt"), OpenStatus::Unknown);
    textio::close(3);
    EXPECT_EQ(mode_of("c.txt"), 0666u & ~process_mask);
  }
}

TEST_F(Units, UnconnectedUnits) {
  Text line(10);
  EXPECT_EQ(textio::try_read(55, "(a)", line).status, IoStatus::Error);
  EXPECT_THROW(textio::write(55, "(a)", "x"), textio::FatalIoError);
  EXPECT_FALSE(textio::is_open(55));
  EXPECT_TRUE(textio::is_open(textio::kConsole));
  textio::close(55);  // closing, rewinding or backspacing an unconnected unit does nothing
  textio::rewind(55);
  textio::backspace(55);
}

// A file opened OLD that the process may read but not write is connected for reading only,
// and a write to it is fatal. Permission bits do not stop root, so the open runs on a thread
// whose file-system user is an unprivileged one (setfsuid acts on the calling thread only and,
// leaving user 0, drops the thread's permission overrides): the test runs as root too.
TEST_F(Units, WriteToReadOnlyFileIsFatal) {
  tmp.write("ro.txt", "a\n");
  namespace fs = std::filesystem;
  fs::permissions(tmp.path("ro.txt"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(tmp.dir(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  bool writable = true;
  textio::IoResult opened;
  std::thread opener([&] {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0) ::setfsuid(kNobody);
    const int fd = ::open(tmp.path("ro.txt").c_str(), O_WRONLY);
    writable = fd >= 0;
    if (fd >= 0) ::close(fd);
    if (!writable) opened = textio::try_open(3, tmp.path("ro.txt"), OpenStatus::Old);
  });
  opener.join();
  ASSERT_FALSE(writable) << "the file can be written: the test cannot show a read-only open";
  ASSERT_TRUE(opened.ok()) << opened.message;
  EXPECT_EQ(all_records(3), std::vector<std::string>{"a"});
  EXPECT_THROW(textio::write(3, "(a)", "b"), textio::FatalIoError);
}

TEST_F(Units, EndOfFileWithoutAnEndBranchIsFatal) {
  tmp.write("e.txt", "1\nx\n");
  textio::open(3, tmp.path("e.txt"), OpenStatus::Old);
  std::int32_t v = 0;
  EXPECT_TRUE(textio::read_err(3, "(i4)", v));
  EXPECT_FALSE(textio::read_err(3, "(i4)", v));  // an error branch only: the error is reported
  const std::string m = textio_test::fatal_message([&] { textio::read_err(3, "(i4)", v); });
  EXPECT_NE(m.find("READ on unit 3"), std::string::npos) << m;
  EXPECT_NE(m.find("nd of file"), std::string::npos) << m;
  textio::rewind(3);
  textio::read(3, "(i4)", v);
  EXPECT_THROW(textio::read(3, "(i4)", v), textio::FatalIoError);
}

}  // namespace
