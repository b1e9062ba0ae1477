// The format interpreter: a format text in edit-descriptor notation is parsed once (cached by
// its text) and then run over a list of items, writing records or reading them.
//
// This layer never touches files: output records go to a RecordSink, input records come from a
// RecordSource. Units (units.h) and buffers (io.h) provide both.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/items.h"

namespace textio {

// Outcome of one formatted transfer. `message` names the fault for Error (bad format, a value
// that does not convert, an item type that does not fit its descriptor, ...).
enum class IoStatus { Ok, Error, End };
struct IoResult {
  IoStatus status = IoStatus::Ok;
  std::string message;
  bool ok() const { return status == IoStatus::Ok; }
};

// Longest record of the text layer: a format builds no longer output record, and the record
// reader delivers no longer input record (TABs expanded). Only hostile input reaches it (the
// longest records of the suite are near 100000 characters).
inline constexpr std::size_t kMaxRecordLength = 10000000;

// A parsed format. Opaque to callers; obtained from parsed_format().
class Format;

// Parses `text` (or returns the cached parse of the same text). A format that cannot be parsed
// gives nullptr and `error` says why (with the column of the fault).
std::shared_ptr<const Format> parsed_format(std::string_view text, std::string* error);

// Receives output records. `line_end` is false only for a record ended by a final "$".
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void put(std::string_view record, bool line_end) = 0;
};

// Where a TAB stood in a record whose TABs were expanded: the blanks [at, end) of the record.
struct TabSpan {
  std::size_t at = 0;
  std::size_t end = 0;
};

// A field that a formatted read took from the record delivered last: its characters [at, end)
// (a numeric field that a comma ends early ends before the comma), and whether it read a number
// with its blanks ignored (the notation's default), so that a blank between two of its
// characters joined them into one number.
struct TakenField {
  std::size_t at = 0;
  std::size_t end = 0;
  bool number_ignoring_blanks = false;
};

// Delivers input records one by one. next() returns false at end of file (or end of buffer).
// The view stays valid until the next call.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  virtual bool next(std::string_view& record) = 0;
  // The blanks of the record delivered last that were TABs, in order (none when its TABs were
  // kept as TABs, or the source does not keep them).
  virtual std::span<const TabSpan> tab_spans() const { return {}; }
  // A source that checks the fields a formatted read takes from its records is told each one
  // (took_field) when watches_fields() is true.
  virtual bool watches_fields() const { return false; }
  virtual void took_field(const TakenField& /*field*/) {}
};

// Item types per descriptor: I takes Int32; F, E, D take Real4/Real8; G takes any (Int32 as
// I, texts as A); L takes Int32 as a logical (nonzero is true); A takes Chars/TextObj. Any
// other pairing is an Error naming the item and the descriptor.

// Runs `fmt` over `items`, writing one or more records into `sink`.
IoResult format_write(const Format& fmt, std::span<const Item> items, RecordSink& sink);

// What a formatted read passes over in silence, noted for a reader that must not take it as
// data. A numeric field that holds only blanks (or lies past the record's end) reads as 0;
// each such field is noted as the place of its value among the items read (from 0) and the
// record of the read that held it (from 0, the record the read began with). When the items
// run out at a numeric field of the last record, `next_field` holds that field's characters
// (what a further value would have been read from; empty when the format would go on in a
// new record or stop).
struct BlankField {
  std::size_t value;
  std::size_t record;
};
// The record of each value is noted too, so that a reader refusing value k names the line that
// held it without reading again: `values_before` holds, for each record the read took (from 0,
// the record it began with), the number of values read before it.
struct ReadNotes {
  std::vector<BlankField> blank_fields;
  std::string next_field;
  std::vector<std::size_t> values_before;
  // The records of the unit before the read began (0 for a buffer read).
  std::int64_t records_before = 0;

  // The record that held value k (from 0, among the items read), counted as records_before()
  // of io.h counts after the read of that value: the read's record r is records_before + r + 1.
  // A value the read did not reach counts as read from its last record.
  std::int64_t record_of(std::size_t value) const {
    const auto after = std::upper_bound(values_before.begin(), values_before.end(), value);
    return records_before + (after - values_before.begin());
  }
};

// Runs `fmt` over `items`, reading records from `src` (the first one at once, one more for each
// "/" and each format reversion). End is returned when `src` has no record where one is needed.
// `notes`, when given, gets what the read passed over (ReadNotes).
IoResult format_read(const Format& fmt, std::span<const Item> items, RecordSource& src,
                     ReadNotes* notes = nullptr);

}  // namespace textio
