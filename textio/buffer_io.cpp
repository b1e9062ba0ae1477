// Buffer reads and writes: formatted transfers from and into a text instead of a unit.
#include <cstring>
#include <string>

#include "textio/io.h"

namespace textio::detail {

namespace {

// The text as the one record of an internal file.
class TextSource final : public RecordSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  bool next(std::string_view& record) override {
    // The text is handed out once; a format that asks for another record is told that the input
    // has ended.
    if (used_) return false;
    used_ = true;
    record = text_;
    return true;
  }

 private:
  std::string_view text_;
  bool used_ = false;
};

// Collects the one record a buffer write may produce.
class TextSink final : public RecordSink {
 public:
  void put(std::string_view record, bool /*line_end*/) override {
    // Later records are only counted, their text dropped: the count is what lets
    // write_buffer_items refuse them.
    ++records_;
    if (records_ == 1) record_.assign(record);
  }
  int records() const { return records_; }
  const std::string& record() const { return record_; }

 private:
  std::string record_;
  int records_ = 0;
};

// Null when the format does not parse, with the reason put in r; otherwise r is left as it was.
std::shared_ptr<const Format> format_of(std::string_view fmt, IoResult& r) {
  std::string error;
  std::shared_ptr<const Format> f = parsed_format(fmt, &error);
  if (!f) r = {IoStatus::Error, "format " + std::string(fmt) + ": " + error};
  return f;
}

}  // namespace

IoResult read_buffer_items(std::string_view text, std::string_view fmt, const ReadOptions& options,
                           std::span<const Item> items) {
  IoResult r;
  std::shared_ptr<const Format> f = format_of(fmt, r);
  if (!f) return r;
  TextSource src(text);
  return format_read(*f, items, src, options.notes);
}

IoResult write_buffer_items(std::span<char> dst, std::string_view fmt,
                            std::span<const Item> items) {
  IoResult r;
  std::shared_ptr<const Format> f = format_of(fmt, r);
  if (!f) return r;
  TextSink sink;
  r = format_write(*f, items, sink);
  if (!r.ok()) return r;
  // No record at all passes: rec is then empty and dst becomes all blanks.
  if (sink.records() > 1) {
    return {IoStatus::Error, "the format writes more than one record into a text"};
  }
  const std::string& rec = sink.record();
  // Checked before dst is touched, and it keeps the subtraction in the memset below from wrapping
  // around.
  if (rec.size() > dst.size()) {
    return {IoStatus::Error, "a record of " + std::to_string(rec.size()) +
                                 " characters does not fit a text of " +
                                 std::to_string(dst.size())};
  }
  // The record is left-justified and padded with blanks, with no terminating NUL: 4 characters
  // into a dst of 10 are followed by 6 blanks.
  std::memcpy(dst.data(), rec.data(), rec.size());
  std::memset(dst.data() + rec.size(), ' ', dst.size() - rec.size());
  return {};
}

}  // namespace textio::detail
