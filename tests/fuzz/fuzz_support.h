// Support shared by the fuzz targets: an input split into parts, a private folder per process,
// item lists described by a short header, and a run that takes a program stop or a fatal I/O
// error as a normal end.
//
// Every target defines LLVMFuzzerTestOneInput. Built with libFuzzer it is a fuzzer; built with
// fuzz_replay_main.cpp it replays the inputs of its corpus (the normal build's ctest does).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "textio/format.h"
#include "textio/items.h"
#include "textio/text.h"

namespace fuzz {

// The line that separates the parts of an input.
inline constexpr std::string_view kSeparator = "=====";

// The first `n` parts of `input` (missing ones empty): the text between separator lines, each
// part without the line end before its separator. The last part takes the rest.
std::vector<std::string_view> split_parts(std::string_view input, std::size_t n);

// The lines of `text` (a last line without a line end included).
std::vector<std::string_view> split_lines(std::string_view text);

// The first line of `text` and the rest after its line end.
std::pair<std::string_view, std::string_view> first_line(std::string_view text);

// The private folder of this process, created at the first call under TMPDIR (or /tmp), made
// the current folder, and removed at exit. Each call empties it, so no file of an earlier
// input is left.
void enter_clean_folder();

// Writes `text` as the file `name` of the current folder.
void write_file(const char* name, std::string_view text);

// True when `text` could name a file outside the private folder: a ".." or an absolute path
// (a "/" at the start of a line or after a blank, followed by a name character). The reader
// targets skip such inputs: the fuzzer is not to open files of the machine.
bool names_outside_folder(std::string_view text);

// Records from lines, as given (tab_width < 0) or tidied as the record reader tidies them
// (carriage returns dropped, TABs expanded to tab_width; see textio/record_text.h).
class Lines final : public textio::RecordSource {
 public:
  Lines(std::vector<std::string_view> lines, int tab_width)
      : lines_(std::move(lines)), tab_width_(tab_width) {}
  bool next(std::string_view& record) override;

 private:
  std::vector<std::string_view> lines_;
  int tab_width_;
  std::size_t taken_ = 0;
  std::string tidied_;
};

// Ends the process (a finding) when a transfer reports an error without saying why.
void expect_message(const textio::IoResult& r);

// Runs `body` with the console reading `script` (output discarded). A program stop and a
// fatal I/O error end it normally; any other exception goes on (a finding). Every unit is
// closed afterwards and the console goes back to the standard streams.
void run_with_console(std::string_view script, const std::function<void()>& body);

// Items described by a header: each letter adds one item, a number after it sets its size or
// picks its first value from a table of typical and extreme values:
//   i<k> integer   f<k> 4-byte real   d<k> 8-byte real   (k: index into the value tables)
//   a<n> text of n characters (0 to 200, default 8)   c<n> raw characters (1 to 200)
//   j<n> n integers   v<n> n 4-byte reals   w<n> n 8-byte reals   t<n> n texts of 6
//   characters (n: 0 to 100, default 3)
// At most 10 items; other characters are ignored.
// The same items serve a read (values stored) and a write (values read).
class ItemList {
 public:
  explicit ItemList(std::string_view header);
  std::span<const textio::Item> items() const { return items_; }

 private:
  // An array item of n values taken in turn from `table` (one spare element keeps a zero-length
  // array allocated).
  template <class T, std::size_t N>
  void add_array(std::vector<std::unique_ptr<T[]>>& store, const T (&table)[N], std::size_t n) {
    store.emplace_back(new T[n + 1]);
    for (std::size_t k = 0; k < n; ++k) store.back()[k] = table[k % N];
    items_.push_back(textio::in_item(std::span<T>(store.back().get(), n)));
  }

  std::vector<std::unique_ptr<std::int32_t[]>> ints_;
  std::vector<std::unique_ptr<float[]>> reals4_;
  std::vector<std::unique_ptr<double[]>> reals8_;
  std::vector<std::unique_ptr<std::vector<textio::Text>>> texts_;
  std::vector<std::unique_ptr<std::string>> chars_;
  std::vector<textio::Item> items_;
};

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
