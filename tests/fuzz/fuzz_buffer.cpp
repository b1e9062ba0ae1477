// Fuzz target: the buffer read (a text converted under a format) and the buffer write (one
// record into a text of fixed length), as typed answers, labels and headers use them.
//
// Input: line 1 the items (see fuzz::ItemList), line 2 the format, line 3 the text read; the
// buffer written has the length of line 3. Each transfer ends in Ok, Error (with a message) or
// End; a buffer write never changes the length of its text.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "textio/io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines = fuzz::split_lines(input);
  if (lines.size() < 2) return 0;
  const std::string_view text = lines.size() > 2 ? lines[2] : std::string_view();
  fuzz::ItemList items(lines[0]);
  fuzz::expect_message(textio::detail::read_buffer_items(text, lines[1], {}, items.items()));
  textio::Text buffer(text.size(), text);
  fuzz::expect_message(textio::detail::write_buffer_items(
      std::span<char>(buffer.data(), buffer.size()), lines[1], items.items()));
  if (buffer.size() != text.size()) std::abort();
  return 0;
}
