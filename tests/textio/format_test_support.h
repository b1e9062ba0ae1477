// In-memory record sinks and sources for the format interpreter tests.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "textio/format.h"
#include "textio/items.h"

namespace textio::testing {

// Collects records; text() shows each record followed by ';' (or '>' when it has no line end).
class StringSink : public RecordSink {
 public:
  void put(std::string_view record, bool line_end) override {
    records.emplace_back(record);
    ends.push_back(line_end);
  }
  std::string text() const {
    std::string s;
    for (std::size_t i = 0; i < records.size(); ++i) s += records[i] + (ends[i] ? ";" : ">");
    return s;
  }
  std::vector<std::string> records;
  std::vector<bool> ends;
};

// Hands out the given records in order; counts how many were taken.
class StringSource : public RecordSource {
 public:
  explicit StringSource(std::vector<std::string> r) : records(std::move(r)) {}
  bool next(std::string_view& record) override {
    if (taken >= records.size()) return false;
    record = records[taken++];
    return true;
  }
  std::vector<std::string> records;
  std::size_t taken = 0;
};

struct WriteOutcome {
  IoStatus status;
  std::string text;     // records with end markers, as StringSink::text()
  std::string message;
};

// Writes the arguments under `fmt`; a bad format gives Error with the parse message.
template <class... A>
WriteOutcome write_text(std::string_view fmt, const A&... a) {
  std::string err;
  auto f = parsed_format(fmt, &err);
  if (!f) return {IoStatus::Error, "", err};
  const std::array<Item, sizeof...(A)> items{out_item(a)...};
  StringSink sink;
  IoResult r = format_write(*f, items, sink);
  return {r.status, sink.text(), r.message};
}

// Reads the arguments from `records` under `fmt`.
template <class... A>
IoResult read_text(std::vector<std::string> records, std::string_view fmt, A&&... a) {
  std::string err;
  auto f = parsed_format(fmt, &err);
  if (!f) return {IoStatus::Error, err};
  const std::array<Item, sizeof...(A)> items{in_item(a)...};
  StringSource src(std::move(records));
  return format_read(*f, items, src);
}

}  // namespace textio::testing
