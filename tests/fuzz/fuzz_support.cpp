// Support shared by the fuzz targets.
#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <streambuf>

#include "textio/io.h"
#include "textio/record_text.h"

namespace fuzz {

// Cuts at most n - 1 times and leaves whatever follows the last cut, further separator lines
// included, in the last part. The parts are views into `input`, so its bytes must outlive them.
std::vector<std::string_view> split_parts(std::string_view input, std::size_t n) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (parts.size() + 1 < n) {
    // A separator line: at the start of the input or after a line feed, ended by a line feed
    // or the end of the input.
    std::size_t at = start;
    std::size_t found = std::string_view::npos;
    while ((at = input.find(kSeparator, at)) != std::string_view::npos) {
      // `start` is 0 or just past a separator's line feed, so a match right at `start` begins a
      // line. This also lets two separator lines in a row give an empty part between them.
      const bool line_start = at == start || (at > 0 && input[at - 1] == '\n');
      const std::size_t after = at + kSeparator.size();
      const bool line_end = after == input.size() || input[after] == '\n';
      if (line_start && line_end) {
        found = at;
        break;
      }
      // A match inside a longer line is passed over: in "======" the sixth "=" follows the match,
      // so it is not a line end.
      at = after;
    }
    if (found == std::string_view::npos) break;
    // The test `found > start` keeps an empty part from reaching back over the previous
    // separator's line feed, which would make `end` less than `start`.
    std::size_t end = found > start && input[found - 1] == '\n' ? found - 1 : found;
    parts.push_back(input.substr(start, end - start));
    // A separator that ends the input has no line feed to skip. For "a\n=====" (7 bytes) the sum
    // is 2 + 5 + 1 = 8, and substr would throw for a start past the size, hence the limit.
    start = std::min(input.size(), found + kSeparator.size() + 1);
  }
  parts.push_back(input.substr(start));
  while (parts.size() < n) parts.emplace_back();
  return parts;
}

// A line feed ends a line rather than starting another: "a\n\nb" gives "a", "" and "b", while
// "a\n" gives only "a" and empty text gives no lines.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

std::pair<std::string_view, std::string_view> first_line(std::string_view text) {
  const std::size_t nl = text.find('\n');
  if (nl == std::string_view::npos) return {text, {}};
  return {text.substr(0, nl), text.substr(nl + 1)};
}

namespace {

// An empty path means that the folder has not been created yet. enter_clean_folder relies on this
// to create it once, and remove_folder to do nothing without one.
std::filesystem::path& folder() {
  static std::filesystem::path dir;
  return dir;
}

// Runs from atexit, so it uses the error_code overload: a failed removal must not throw while the
// process exits. std::abort skips atexit handlers, so the folder stays behind after a finding.
void remove_folder() {
  std::error_code ec;
  if (!folder().empty()) std::filesystem::remove_all(folder(), ec);
}

// Output that goes nowhere.
class NullBuffer final : public std::streambuf {
 protected:
  // Returning end-of-file would mark the stream as failed, so not_eof turns that one value into
  // another. With xsputn claiming all n characters, the discarding stream stays good.
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-' || c == '~';
}

}  // namespace

void enter_clean_folder() {
  if (folder().empty()) {
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string(t != nullptr && *t != '\0' ? t : "/tmp") + "/fuzz_XXXXXX";
    // mkdtemp replaces the six X characters in place, so `tmpl` holds the real folder name
    // afterwards.
    if (::mkdtemp(tmpl.data()) == nullptr) {
      std::cerr << "fuzz: cannot create a folder from " << tmpl << "\n";
      std::abort();
    }
    folder() = tmpl;
    // Registered after the static path in folder() was constructed, so the handler runs before
    // that path is destroyed.
    std::atexit(remove_folder);
  }
  std::filesystem::current_path(folder());
  for (const auto& entry : std::filesystem::directory_iterator(folder()))
    std::filesystem::remove_all(entry.path());
}

void write_file(const char* name, std::string_view text) {
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // target opens it.
  std::ofstream(name, std::ios::binary)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Errs on the side of skipping: ".." counts even inside a word such as "a..b". "1 /etc" is
// reported, but "a/b" is not, since its slash follows a letter, and neither is a slash that ends
// the text.
bool names_outside_folder(std::string_view text) {
  if (text.find("..") != std::string_view::npos) return true;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '/') continue;
    const bool word_start = i == 0 || text[i - 1] == '\n' || text[i - 1] == ' ' ||
                            text[i - 1] == '\t' || text[i - 1] == '\r';
    if (word_start && is_name_char(text[i + 1])) return true;
  }
  return false;
}

bool Lines::next(std::string_view& record) {
  if (taken_ >= lines_.size()) return false;
  const std::string_view line = lines_[taken_++];
  if (tab_width_ < 0) {
    record = line;
    return true;
  }
  // `tidied_` is a member, not a local, so a record that views it would still be valid after the
  // return, until the next call reuses the buffer. A line that deliver_record refuses counts as a
  // finding.
  std::string why;
  if (!textio::detail::deliver_record(line, tab_width_, tidied_, record, why)) std::abort();
  return true;
}

void expect_message(const textio::IoResult& r) {
  if (r.status == textio::IoStatus::Error && r.message.empty()) std::abort();
}

void run_with_console(std::string_view script, const std::function<void()>& body) {
  static NullBuffer null_buffer;
  static std::ostream null_out(&null_buffer);
  std::istringstream in{std::string(script)};
  textio::set_console(in, null_out, false);
  try {
    body();
  } catch (const textio::ProgramStop&) {
  } catch (const textio::FatalIoError&) {
  }
  // Reached after a normal return and after both caught exceptions. The console must leave `in`
  // here, because that stream is destroyed when the function returns.
  textio::reset_units();
  textio::set_console(std::cin, std::cout, false);
}

namespace {

// The numbers in an input's header index these tables, so reordering or resizing one changes what
// the inputs of an existing corpus mean. Append with care too: the index wraps at the table's
// size.
constexpr std::int32_t kInts[] = {0,
                                  1,
                                  -1,
                                  42,
                                  1901,
                                  std::numeric_limits<std::int32_t>::max(),
                                  std::numeric_limits<std::int32_t>::min(),
                                  9990,
                                  -99,
                                  1000000};
// For floating types min() is the smallest positive normal value, not the most negative one as for
// integers, which is why the lowest value is written as -max().
constexpr float kReals4[] = {0.0f,
                             -0.0f,
                             1.5f,
                             -123.456f,
                             3e38f,
                             -std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::min(),
                             std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
constexpr double kReals8[] = {0.0,
                              0.1,
                              -1.25,
                              std::numeric_limits<double>::max(),
                              -std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::denorm_min(),
                              1e22,
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(),
                              123456789.125};
constexpr std::size_t kMaxItems = 10;

}  // namespace

// Reads a letter and then its digits, over and over. Any character can stand in the letter's
// place, so "i-5" is an `i` without a number followed by an ignored "-" that takes the 5 with it.
ItemList::ItemList(std::string_view header) {
  std::size_t i = 0;
  while (i < header.size() && items_.size() < kMaxItems) {
    const char kind = header[i++];
    // Stays -1 when no digit follows, which lets count() tell "a" (default 8) from "a0" (length
    // 0).
    long number = -1;
    while (i < header.size() && header[i] >= '0' && header[i] <= '9') {
      number = (number < 0 ? 0 : number * 10) + (header[i++] - '0');
      // Limited after each digit, so the next step reaches at most 1000009 and a long run of
      // digits cannot overflow.
      if (number > 100000) number = 100000;
    }
    // With ten values, "i12" picks index 2, which is -1. "i123456" is first cut to 100000 and so
    // picks index 0.
    auto pick = [&](std::size_t table_size) {
      return static_cast<std::size_t>(number < 0 ? 0 : number) % table_size;
    };
    auto count = [&](long deflt, long most) {
      return static_cast<std::size_t>(number < 0 ? deflt : std::min(number, most));
    };
    switch (kind) {
      case 'i':
        // Each value has its own heap block. When `ints_` grows only the pointers move, so the
        // address behind an item already made stays valid.
        ints_.emplace_back(new std::int32_t[1]{kInts[pick(std::size(kInts))]});
        items_.push_back(textio::in_item(ints_.back()[0]));
        break;
      case 'f':
        reals4_.emplace_back(new float[1]{kReals4[pick(std::size(kReals4))]});
        items_.push_back(textio::in_item(reals4_.back()[0]));
        break;
      case 'd':
        reals8_.emplace_back(new double[1]{kReals8[pick(std::size(kReals8))]});
        items_.push_back(textio::in_item(reals8_.back()[0]));
        break;
      case 'a':
        // A single text is kept as a vector of one, so it shares `texts_` with the arrays of case
        // 't'. The item is made from the element here and from the whole vector there.
        texts_.emplace_back(new std::vector<textio::Text>(1, textio::Text(count(8, 200), "abc")));
        items_.push_back(textio::in_item(texts_.back()->front()));
        break;
      case 'c': {
        // "c0" still gives one character, unlike "a0".
        chars_.emplace_back(new std::string(std::max<std::size_t>(1, count(4, 200)), 'x'));
        items_.push_back(textio::in_item(textio::chars(*chars_.back(), chars_.back()->size())));
        break;
      }
      case 'j':
        // Values repeat past the table's end: "j12" ends with 0 and 1 again. "j0" gives an item
        // over an empty span.
        add_array(ints_, kInts, count(3, 100));
        break;
      case 'v':
        add_array(reals4_, kReals4, count(3, 100));
        break;
      case 'w':
        add_array(reals8_, kReals8, count(3, 100));
        break;
      case 't':
        texts_.emplace_back(new std::vector<textio::Text>(count(3, 100), textio::Text(6, "t")));
        items_.push_back(textio::in_item(*texts_.back()));
        break;
      default:
        // Adds no item, so ignored characters do not count towards kMaxItems.
        break;
    }
  }
}

}  // namespace fuzz
