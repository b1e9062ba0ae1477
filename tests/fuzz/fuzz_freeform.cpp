// Fuzz target: the free-form read, over as many records as its items need, with the records
// tidied as the record reader tidies them (carriage returns dropped, TABs expanded).
//
// Input: line 1 the items (see fuzz::ItemList), the other lines the records. The items are read
// again and again until the records run out (at most 50 reads); each read ends in Ok, Error
// (with a message) or End.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "textio/freeform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines = fuzz::split_lines(input);
  if (lines.empty()) return 0;
  fuzz::ItemList items(lines[0]);
  fuzz::Lines src(std::vector<std::string_view>(lines.begin() + 1, lines.end()), 8);
  for (int read = 0; read < 50; ++read) {
    const textio::IoResult r = textio::detail::free_form_read(items.items(), src);
    fuzz::expect_message(r);
    if (r.status == textio::IoStatus::End) break;
  }
  return 0;
}
