// Fuzz target: the format parser, a formatted read of records under the format, and a
// formatted write of the items (holding what was read) under the same format.
//
// Input: line 1 the items (see fuzz::ItemList), line 2 the format, the other lines the records.
// A format that does not parse must say why; a transfer may end in Ok, Error or End (an Error
// with a message); no output record may be longer than textio::kMaxRecordLength.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "textio/format.h"

namespace {

class BoundedSink final : public textio::RecordSink {
 public:
  void put(std::string_view record, bool) override {
    if (record.size() > textio::kMaxRecordLength) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines = fuzz::split_lines(input);
  if (lines.size() < 2) return 0;
  fuzz::ItemList items(lines[0]);
  std::string error;
  const auto fmt = textio::parsed_format(lines[1], &error);
  if (!fmt) {
    if (error.empty()) std::abort();
    return 0;
  }
  fuzz::Lines src(std::vector<std::string_view>(lines.begin() + 2, lines.end()), -1);
  fuzz::expect_message(textio::format_read(*fmt, items.items(), src));
  BoundedSink sink;
  fuzz::expect_message(textio::format_write(*fmt, items.items(), sink));
  return 0;
}
