// The field of an answer in an old-log line, found by writing values that fill their fields
// under the line's replay format.
#include "tavik/driver/log_field.h"

#include <cfloat>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "tavik/driver/dialogue.h"

namespace tavik {
namespace {

// Values that fill their fields, of the types and sizes of a read's items: numbers too wide
// for any field (written as asterisks) and texts of non-blank characters.
class FilledItems {
 public:
  explicit FilledItems(std::span<const textio::Item> items) {
    for (const textio::Item& it : items) {
      switch (it.type) {
        case textio::ItemType::Int32:
          ints_.emplace_back(it.count, std::numeric_limits<std::int32_t>::min());
          items_.push_back(textio::out_item(ints_.back()));
          break;
        case textio::ItemType::Real4:
          reals_.emplace_back(it.count, -FLT_MAX);
          items_.push_back(textio::out_item(reals_.back()));
          break;
        case textio::ItemType::Real8:
          doubles_.emplace_back(it.count, -DBL_MAX);
          items_.push_back(textio::out_item(doubles_.back()));
          break;
        case textio::ItemType::Chars:
          chars_.emplace_back(it.count * it.text_len, 'x');
          items_.push_back({textio::ItemType::Chars, chars_.back().data(), it.count,
                            static_cast<std::ptrdiff_t>(it.text_len), it.text_len});
          break;
        case textio::ItemType::TextObj: {
          std::vector<textio::Text>& texts = texts_.emplace_back();
          const auto* base = static_cast<const char*>(it.base);
          for (std::size_t e = 0; e < it.count; ++e) {
            const auto* t = reinterpret_cast<const textio::Text*>(
                base + static_cast<std::ptrdiff_t>(e) * it.stride);
            texts.emplace_back(t->size(), std::string(t->size(), 'x'));
          }
          items_.push_back(textio::out_item(texts));
          break;
        }
        case textio::ItemType::Absent:  // output only: never an item of a read
          break;
      }
    }
  }
  std::span<const textio::Item> items() const { return items_; }

 private:
  std::deque<std::vector<std::int32_t>> ints_;
  std::deque<std::vector<float>> reals_;
  std::deque<std::vector<double>> doubles_;
  std::deque<std::string> chars_;
  std::deque<std::vector<textio::Text>> texts_;
  std::vector<textio::Item> items_;
};

// Keeps the first record that a format writes.
class FirstRecord : public textio::RecordSink {
 public:
  void put(std::string_view record, bool /*line_end*/) override {
    if (!done_) text_ = record;
    done_ = true;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  bool done_ = false;
};

}  // namespace

LogField log_field(std::string_view fmt, std::span<const textio::Item> items) {
  std::string error;
  auto parsed = textio::parsed_format(fmt, &error);
  if (!parsed) textio::detail::fatal("READ", kOldLogUnit, {textio::IoStatus::Error, error});
  const FilledItems filled(items);
  FirstRecord record;
  const textio::IoResult r = textio::format_write(*parsed, filled.items(), record);
  if (!r.ok()) textio::detail::fatal("READ", kOldLogUnit, r);
  const std::size_t first = record.text().find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return {static_cast<std::int32_t>(first + 1),
          static_cast<std::int32_t>(textio::trim_blanks(record.text()).size())};
}

}  // namespace tavik
