// Formatted transfers: runs a parsed format over the items, writing or reading records.
#include <cstring>
#include <string>

#include "textio/format_cursor.h"
#include "textio/format_edit.h"
#include "textio/format_nodes.h"

namespace textio {
namespace {

// Longest output record a format may build, and the most nodes the cursor may pass between two
// items: limits that only a hostile format reaches.
constexpr std::size_t kMaxRecord = kMaxRecordLength;
constexpr long kMaxIdleSteps = 1000000;

// Walks the elements of the item list in order.
class ItemWalk {
 public:
  explicit ItemWalk(std::span<const Item> items) : items_(items) { skip_empty(); }
  bool left() const { return i_ < items_.size(); }
  const Item& item() const { return items_[i_]; }
  char* element() const {
    const Item& it = items_[i_];
    return static_cast<char*>(it.base) + static_cast<std::ptrdiff_t>(e_) * it.stride;
  }
  std::size_t number() const { return ordinal_; }  // 1-based count of elements so far
  void advance() {
    ++ordinal_;
    if (++e_ >= items_[i_].count) {
      e_ = 0;
      ++i_;
      skip_empty();
    }
  }
  static bool any(std::span<const Item> items) {
    for (const Item& it : items)
      if (it.count > 0) return true;
    return false;
  }

 private:
  void skip_empty() {
    while (i_ < items_.size() && items_[i_].count == 0) ++i_;
  }
  std::span<const Item> items_;
  std::size_t i_ = 0;
  std::size_t e_ = 0;
  std::size_t ordinal_ = 1;
};

const char* type_name(ItemType t) {
  switch (t) {
    case ItemType::Int32: return "an integer";
    case ItemType::Real4: return "a real";
    case ItemType::Real8: return "a double precision real";
    case ItemType::Chars:
    case ItemType::TextObj: return "a text";
    case ItemType::Absent: return "an absent value";
  }
  return "an item";
}

IoResult error(std::string message) { return {IoStatus::Error, std::move(message)}; }

IoResult mismatch(const Format& fmt, const FmtNode& nd, const ItemWalk& walk) {
  return error("Item " + std::to_string(walk.number()) + " is " + type_name(walk.item().type) +
               " and does not fit " + node_name(fmt, nd) + " of format " + fmt.text);
}

IoResult no_data(const Format& fmt) {
  return error("Format " + fmt.text + " has no data descriptor for the items left");
}

IoResult too_long(const Format& fmt) {
  return error("Format " + fmt.text + " runs too long without taking an item");
}

// The text of a Chars or TextObj element.
std::string_view element_text(const Item& it, const char* p) {
  if (it.type == ItemType::TextObj) return reinterpret_cast<const Text*>(p)->view();
  return {p, it.text_len};
}
std::span<char> element_chars(const Item& it, char* p) {
  if (it.type == ItemType::TextObj) {
    Text* t = reinterpret_cast<Text*>(p);
    return {t->data(), t->size()};
  }
  return {p, it.text_len};
}

// ---- Output ----

// The record being built: characters up to `len` are set; `pos` is the next column (0-based),
// which T may move anywhere, leftwards too (later fields overwrite).
class OutRecord {
 public:
  // Space for a field of w characters at the position; false when the record grows too long.
  char* field(std::size_t w) {
    std::size_t end = pos_ + w;
    if (end > kMaxRecord) return nullptr;
    if (end > buf_.size()) buf_.resize(end < 2 * buf_.size() ? 2 * buf_.size() : end);
    if (pos_ > len_) std::memset(buf_.data() + len_, ' ', pos_ - len_);
    char* p = buf_.data() + pos_;
    pos_ = end;
    if (end > len_) len_ = end;
    return p;
  }
  std::size_t pos() const { return pos_; }
  void move_to(std::size_t p) { pos_ = p < kMaxRecord ? p : kMaxRecord; }
  std::string_view text() const { return {buf_.data(), len_}; }
  void clear() { len_ = pos_ = 0; }

 private:
  std::string buf_;
  std::size_t len_ = 0;
  std::size_t pos_ = 0;
};

// Writes one element under a data descriptor; false when its type does not fit. `overflow`:
// the record grew too long; `bad_scale`: kP does not suit the E form.
bool write_element(const FmtNode& nd, const Item& it, const char* p, OutRecord& rec,
                   const EditModes& modes, bool& overflow, bool& bad_scale) {
  FmtOp op = nd.op;
  ItemType t = it.type;
  if (t == ItemType::Absent) {
    // Blanks as wide as the field (none for a width of 0, or an A without a width).
    const std::size_t w = nd.w > 0 ? static_cast<std::size_t>(nd.w) : 0;
    char* out = rec.field(w);
    if (!out) return overflow = true;
    std::memset(out, ' ', w);
    return true;
  }
  bool text = t == ItemType::Chars || t == ItemType::TextObj;
  bool real = t == ItemType::Real4 || t == ItemType::Real8;
  if (op == FmtOp::G && t == ItemType::Int32) op = FmtOp::I;
  if (op == FmtOp::G && text) op = FmtOp::A;

  if (op == FmtOp::A) {
    if (!text) return false;
    std::string_view s = element_text(it, p);
    std::size_t w = nd.w < 0 ? s.size() : static_cast<std::size_t>(nd.w);
    char* out = rec.field(w);
    if (!out) return overflow = true;
    // An empty text may have no characters at all (a null data pointer): nothing is copied.
    if (w > s.size()) {  // right-justified
      std::memset(out, ' ', w - s.size());
      if (!s.empty()) std::memcpy(out + (w - s.size()), s.data(), s.size());
    } else if (w > 0) {  // the leftmost w characters
      std::memcpy(out, s.data(), w);
    }
    return true;
  }
  if (op == FmtOp::I || op == FmtOp::L) {
    if (t != ItemType::Int32) return false;
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    if (op == FmtOp::L) {
      char* out = rec.field(static_cast<std::size_t>(nd.w));
      if (!out) return overflow = true;
      edit_logical(out, nd.w, v != 0);
      return true;
    }
    int m = nd.op == FmtOp::I ? nd.d : -1;
    if (nd.w == 0) {  // I0: as wide as the value needs
      char scratch[kMaxMinimalField];
      int len = edit_int(scratch, 0, m, v, modes);
      char* out = rec.field(static_cast<std::size_t>(len));
      if (!out) return overflow = true;
      std::memcpy(out, scratch, static_cast<std::size_t>(len));
      return true;
    }
    char* out = rec.field(static_cast<std::size_t>(nd.w));
    if (!out) return overflow = true;
    edit_int(out, nd.w, m, v, modes);
    return true;
  }
  // F, E, D, G of reals
  if (!real) return false;
  double v;
  int max_sig;
  if (t == ItemType::Real4) {
    float f;
    std::memcpy(&f, p, sizeof f);
    v = f;
    max_sig = kReal4Digits;
  } else {
    std::memcpy(&v, p, sizeof v);
    max_sig = kReal8Digits;
  }
  // F0.d is built in scratch space first: its width is known only afterwards.
  char scratch[kMaxMinimalField];
  char* out = scratch;
  if (nd.w > 0) {
    out = rec.field(static_cast<std::size_t>(nd.w));
    if (!out) return overflow = true;
  }
  int len;
  switch (op) {
    case FmtOp::F: len = edit_fixed(out, nd.w, nd.d, v, max_sig, modes); break;
    case FmtOp::E: len = edit_exp(out, nd.w, nd.d, nd.e, 'E', v, max_sig, modes); break;
    case FmtOp::D: len = edit_exp(out, nd.w, nd.d, nd.e, 'D', v, max_sig, modes); break;
    default: len = edit_general(out, nd.w, nd.d, nd.e, v, max_sig, modes); break;
  }
  if (len < 0) {
    bad_scale = true;
    return true;
  }
  if (nd.w == 0) {
    char* dst = rec.field(static_cast<std::size_t>(len));
    if (!dst) return overflow = true;
    std::memcpy(dst, scratch, static_cast<std::size_t>(len));
  }
  return true;
}

// ---- Input ----

class InRecord {
 public:
  explicit InRecord(RecordSource& src) : src_(src), watched_(src.watches_fields()) {}
  bool next() {
    pos_ = 0;
    ++number_;
    return src_.next(rec_);
  }
  // The characters of a field of width w at the position (fewer past the record's end, where
  // the rest reads as blanks). A numeric field ends early at a comma, and the position moves
  // past the comma. `blanks_ignored`: the field is read as a number whose blanks are ignored.
  // A source that watches fields is told the field.
  std::string_view field(std::size_t w, bool numeric, bool blanks_ignored = false) {
    std::string_view f;
    const std::size_t at = pos_;
    if (pos_ < rec_.size()) f = rec_.substr(pos_, w);
    if (numeric) {
      std::size_t comma = f.find(',');
      if (comma != std::string_view::npos) {
        f = f.substr(0, comma);
        w = comma + 1;
      }
    }
    pos_ += w;
    if (watched_ && at < rec_.size()) src_.took_field({at, at + f.size(), blanks_ignored});
    return f;
  }
  // The characters a field of width w at the position would take, the position unchanged.
  std::string_view peek(std::size_t w) const {
    return pos_ < rec_.size() ? rec_.substr(pos_, w) : std::string_view();
  }
  std::size_t pos() const { return pos_; }
  void move_to(std::size_t p) { pos_ = p < kMaxRecord ? p : kMaxRecord; }
  // The record being read, counted from 0 within the transfer.
  std::size_t number() const { return number_ - 1; }

 private:
  RecordSource& src_;
  const bool watched_;
  std::string_view rec_;
  std::size_t pos_ = 0;
  std::size_t number_ = 0;
};

// Descriptors that read a number.
bool numeric_op(FmtOp op) {
  return op == FmtOp::I || op == FmtOp::F || op == FmtOp::E || op == FmtOp::D || op == FmtOp::G;
}

// A numeric field of blanks alone (or of nothing: past the record's end, or before a comma).
bool blank_field(std::string_view f) {
  return f.find_first_not_of(" \t") == std::string_view::npos;
}

// Notes the element being read as a blank field of the current record.
void note_blank(ReadNotes& notes, const ItemWalk& walk, const InRecord& rec) {
  notes.blank_fields.push_back({walk.number() - 1, rec.number()});
}

// Reads one element under a data descriptor. Returns Ok, or Error with a message. A numeric
// field that is wholly blank is noted in `notes` (when given).
IoResult read_element(const Format& fmt, const FmtNode& nd, const ItemWalk& walk, InRecord& rec,
                      const EditModes& modes, ReadNotes* notes) {
  const Item& it = walk.item();
  char* p = walk.element();
  FmtOp op = nd.op;
  ItemType t = it.type;
  bool text = t == ItemType::Chars || t == ItemType::TextObj;
  if (op == FmtOp::G && t == ItemType::Int32) op = FmtOp::I;
  if (op == FmtOp::G && text) op = FmtOp::A;
  std::string why;

  if (op == FmtOp::A) {
    if (!text) return mismatch(fmt, nd, walk);
    std::span<char> dst = element_chars(it, p);
    std::size_t len = dst.size();
    std::size_t w = nd.w < 0 ? len : static_cast<std::size_t>(nd.w);
    std::string_view f = rec.field(w, false);
    // The field as w characters, blanks past the record's end.
    auto at = [&](std::size_t i) { return i < f.size() ? f[i] : ' '; };
    if (w >= len) {  // the rightmost len characters
      for (std::size_t i = 0; i < len; ++i) dst[i] = at(w - len + i);
    } else {  // w characters, left-justified, blank-padded
      for (std::size_t i = 0; i < len; ++i) dst[i] = i < w ? at(i) : ' ';
    }
    return {};
  }
  if (op == FmtOp::I || op == FmtOp::L) {
    if (t != ItemType::Int32) return mismatch(fmt, nd, walk);
    std::string_view f =
        rec.field(static_cast<std::size_t>(nd.w), true, op == FmtOp::I && !modes.blank_zero);
    if (notes && op == FmtOp::I && blank_field(f)) note_blank(*notes, walk, rec);
    std::int32_t v;
    if (op == FmtOp::L) {
      bool b;
      if (!read_logical(f, b, why)) goto fault;
      v = b ? 1 : 0;
    } else if (!read_int(f, modes, v, why)) {
      goto fault;
    }
    std::memcpy(p, &v, sizeof v);
    return {};
  }
  if (t == ItemType::Real4) {
    std::string_view f = rec.field(static_cast<std::size_t>(nd.w), true, !modes.blank_zero);
    if (notes && blank_field(f)) note_blank(*notes, walk, rec);
    float v;
    if (!read_real4(f, nd.d, modes, v, why)) goto fault;
    std::memcpy(p, &v, sizeof v);
    return {};
  }
  if (t == ItemType::Real8) {
    std::string_view f = rec.field(static_cast<std::size_t>(nd.w), true, !modes.blank_zero);
    if (notes && blank_field(f)) note_blank(*notes, walk, rec);
    double v;
    if (!read_real8(f, nd.d, modes, v, why)) goto fault;
    std::memcpy(p, &v, sizeof v);
    return {};
  }
  return mismatch(fmt, nd, walk);

fault:
  return error("Bad input for item " + std::to_string(walk.number()) + " under " +
               node_name(fmt, nd) + ": " + why);
}

}  // namespace

IoResult format_write(const Format& fmt, std::span<const Item> items, RecordSink& sink) {
  ItemWalk walk(items);
  if (walk.left() && !fmt.has_data) return no_data(fmt);
  // One record buffer per thread, reused; a write started from inside a sink (a nested
  // transfer) builds its record in a buffer of its own.
  thread_local OutRecord shared;
  thread_local bool shared_busy = false;
  OutRecord nested;
  OutRecord& rec = shared_busy ? nested : shared;
  struct Claim {
    bool& busy;
    bool was;
    ~Claim() { busy = was; }
  } claim{shared_busy, shared_busy};
  shared_busy = true;
  rec.clear();
  EditModes modes;
  bool line_end = true;
  long idle = 0;
  FormatCursor cur(fmt);
  const FmtNode* nd = nullptr;
  for (;;) {
    FormatCursor::Step step = cur.next(walk.left(), nd);
    if (step == FormatCursor::Step::Done) break;
    if (step == FormatCursor::Step::Data) {
      bool overflow = false, bad_scale = false;
      if (!write_element(*nd, walk.item(), walk.element(), rec, modes, overflow, bad_scale))
        return mismatch(fmt, *nd, walk);
      if (overflow) return too_long(fmt);
      if (bad_scale) {
        return error("Scale factor " + std::to_string(modes.scale) + "P does not suit " +
                     node_name(fmt, *nd) + " in format " + fmt.text);
      }
      walk.advance();
      idle = 0;
      continue;
    }
    if (++idle > kMaxIdleSteps) return too_long(fmt);
    if (step == FormatCursor::Step::Reversion) {
      if (!fmt.reversion_has_data) return no_data(fmt);
      sink.put(rec.text(), true);
      rec.clear();
      continue;
    }
    switch (nd->op) {
      case FmtOp::Literal: {
        std::string_view lit = fmt.literal(*nd);
        char* out = rec.field(lit.size());
        if (!out) return too_long(fmt);
        std::memcpy(out, lit.data(), lit.size());
        break;
      }
      case FmtOp::X:
      case FmtOp::TR: rec.move_to(rec.pos() + static_cast<std::size_t>(nd->n)); break;
      case FmtOp::T: rec.move_to(static_cast<std::size_t>(nd->n - 1)); break;
      case FmtOp::TL: {
        std::size_t n = static_cast<std::size_t>(nd->n);
        rec.move_to(rec.pos() > n ? rec.pos() - n : 0);
        break;
      }
      case FmtOp::Slash:
        sink.put(rec.text(), true);
        rec.clear();
        break;
      case FmtOp::Dollar: line_end = false; break;
      case FmtOp::Scale: modes.scale = nd->n; break;
      case FmtOp::SP: modes.plus = true; break;
      case FmtOp::SS: modes.plus = false; break;
      default: break;  // BN and BZ act on input only
    }
  }
  sink.put(rec.text(), line_end);
  return {};
}

IoResult format_read(const Format& fmt, std::span<const Item> items, RecordSource& src,
                     ReadNotes* notes) {
  if (notes) *notes = {};
  ItemWalk walk(items);
  if (walk.left() && !fmt.has_data) return no_data(fmt);
  InRecord rec(src);
  // The next record, noted with the number of values read before it.
  const auto next_record = [&] {
    if (!rec.next()) return false;
    if (notes) notes->values_before.push_back(walk.number() - 1);
    return true;
  };
  if (!next_record()) return {IoStatus::End, "End of file"};
  EditModes modes;
  long idle = 0;
  FormatCursor cur(fmt);
  const FmtNode* nd = nullptr;
  for (;;) {
    FormatCursor::Step step = cur.next(walk.left(), nd);
    if (step == FormatCursor::Step::Done) {
      // Stopped at a data descriptor of the record: the field a further value would take.
      if (notes && nd != nullptr && numeric_op(nd->op) && nd->w > 0)
        notes->next_field.assign(rec.peek(static_cast<std::size_t>(nd->w)));
      break;
    }
    if (step == FormatCursor::Step::Data) {
      IoResult r = read_element(fmt, *nd, walk, rec, modes, notes);
      if (!r.ok()) return r;
      walk.advance();
      idle = 0;
      continue;
    }
    if (++idle > kMaxIdleSteps) return too_long(fmt);
    if (step == FormatCursor::Step::Reversion) {
      if (!fmt.reversion_has_data) return no_data(fmt);
      if (!next_record()) return {IoStatus::End, "End of file"};
      continue;
    }
    switch (nd->op) {
      case FmtOp::Literal:  // a literal in an input format skips its own width
        rec.move_to(rec.pos() + static_cast<std::size_t>(nd->len));
        break;
      case FmtOp::X:
      case FmtOp::TR: rec.move_to(rec.pos() + static_cast<std::size_t>(nd->n)); break;
      case FmtOp::T: rec.move_to(static_cast<std::size_t>(nd->n - 1)); break;
      case FmtOp::TL: {
        std::size_t n = static_cast<std::size_t>(nd->n);
        rec.move_to(rec.pos() > n ? rec.pos() - n : 0);
        break;
      }
      case FmtOp::Slash:
        if (!next_record()) return {IoStatus::End, "End of file"};
        break;
      case FmtOp::Scale: modes.scale = nd->n; break;
      case FmtOp::BN: modes.blank_zero = false; break;
      case FmtOp::BZ: modes.blank_zero = true; break;
      default: break;  // "$", SP and SS act on output only
    }
  }
  return {};
}

}  // namespace textio
