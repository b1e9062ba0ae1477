// The free-form read: values separated by blanks, TABs or one comma, over as many records as
// the items need.
#include "textio/freeform.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "textio/number_text.h"
#include "textio/text.h"

namespace textio::detail {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool ends_value(char c) { return is_blank(c) || c == ',' || c == '/'; }

// A repeat count larger than any item list: further elements are simply not needed.
constexpr std::int64_t kMaxRepeat = std::int64_t{1} << 40;

// Walks the characters of the records, fetching the next record when one ends.
// Each record fetched is noted in `notes` (when given) with `values_read`, the number of values
// read before it, which the read keeps up to date.
class Scanner {
 public:
  Scanner(RecordSource& src, ReadNotes* notes) : src_(src), notes_(notes) {}
  bool fetch() {
    if (!src_.next(rec_)) return false;
    p_ = 0;
    if (notes_) notes_->values_before.push_back(values_read);
    return true;
  }
  // Skips blanks and record ends up to the next character; false at end of input.
  bool skip_to_char() {
    for (;;) {
      while (p_ < rec_.size() && is_blank(rec_[p_])) ++p_;
      if (p_ < rec_.size()) return true;
      if (!fetch()) return false;
    }
  }
  bool at_record_end() const { return p_ >= rec_.size(); }
  char peek() const { return rec_[p_]; }
  void advance() { ++p_; }
  std::string_view rest() const { return rec_.substr(p_); }
  void skip(std::size_t n) { p_ += n; }

  std::size_t values_read = 0;

 private:
  RecordSource& src_;
  ReadNotes* notes_;
  std::string_view rec_;
  std::size_t p_ = 0;
};

struct Token {
  bool null = false;
  bool quoted = false;
  std::string text;
};

// A quoted text starting at the scanner's quote; it may run on over record ends (which add
// nothing to it). false when the input ends inside it.
bool read_quoted(Scanner& sc, std::string& out) {
  const char quote = sc.peek();
  sc.advance();
  for (;;) {
    if (sc.at_record_end()) {
      if (!sc.fetch()) return false;
      continue;
    }
    char c = sc.peek();
    sc.advance();
    if (c == quote) {
      if (!sc.at_record_end() && sc.peek() == quote) {  // a doubled quote stands for one
        out.push_back(quote);
        sc.advance();
        continue;
      }
      return true;
    }
    out.push_back(c);
  }
}

// Reads one value (or a repeat count and its value) at the scanner. `repeat` is 1 unless the
// value had a repeat factor. false with `error` set for a zero repeat count, End-false (error
// empty) when the input ends inside a quoted text.
bool read_token(Scanner& sc, Token& t, std::int64_t& repeat, std::string& error) {
  repeat = 1;
  std::string_view rest = sc.rest();
  std::string_view value;
  const std::int64_t r = repeat_count(rest, value);
  if (value.size() < rest.size()) {  // digits and a "*": a repeat count
    const std::size_t q = rest.size() - value.size();
    if (r == 0) {
      error = "repeat count 0 in '" + std::string(rest.substr(0, q)) + "'";
      return false;
    }
    repeat = r;
    sc.skip(q);
    if (sc.at_record_end() || ends_value(sc.peek())) {
      t.null = true;
      return true;
    }
    rest = sc.rest();
  }
  if (rest[0] == '\'' || rest[0] == '"') {
    t.quoted = true;
    return read_quoted(sc, t.text);
  }
  std::size_t n = 0;
  while (n < rest.size() && !ends_value(rest[n])) ++n;
  t.text.assign(rest.substr(0, n));
  sc.skip(n);
  return true;
}

bool parse_integer(std::string_view s, std::int32_t& v) {
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i == s.size()) return false;
  std::int64_t r = 0;
  for (; i < s.size(); ++i) {
    if (!is_digit(s[i])) return false;
    r = r * 10 + (s[i] - '0');
    if (r > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
  }
  if (neg) r = -r;
  if (r > std::numeric_limits<std::int32_t>::max()) return false;
  v = static_cast<std::int32_t>(r);
  return true;
}

bool equals_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// A real constant: [sign] digits [. digits] [exponent], with at least one digit in the
// mantissa; the exponent is a letter E, D or Q (either case) with an optional signed integer,
// or a signed integer alone ("1+5"). Also INF, INFINITY and NAN. Gives the text in C form.
bool normalise_real(std::string_view s, std::string& c_form) {
  c_form.clear();
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) c_form.push_back(s[i++]);
  std::string_view body = s.substr(i);
  if (equals_nocase(body, "inf") || equals_nocase(body, "infinity") ||
      equals_nocase(body, "nan")) {
    c_form.append(body);
    return true;
  }
  std::size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) {
    c_form.push_back(s[i++]);
    ++digits;
  }
  if (i < s.size() && s[i] == '.') {
    c_form.push_back(s[i++]);
    while (i < s.size() && is_digit(s[i])) {
      c_form.push_back(s[i++]);
      ++digits;
    }
  }
  if (digits == 0) return false;
  if (i == s.size()) return true;
  char e = s[i];
  if (e == 'e' || e == 'E' || e == 'd' || e == 'D' || e == 'q' || e == 'Q') {
    ++i;
  } else if (e != '+' && e != '-') {
    return false;
  }
  c_form.push_back('e');
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) c_form.push_back(s[i++]);
  std::size_t exp_digits = 0;
  while (i < s.size() && is_digit(s[i])) {
    c_form.push_back(s[i++]);
    ++exp_digits;
  }
  return exp_digits > 0 && i == s.size();
}

void* element(const Item& item, std::size_t e) {
  return static_cast<char*>(item.base) + static_cast<std::ptrdiff_t>(e) * item.stride;
}

// Stores a value into element e of the item; false with `error` when it does not convert.
bool store(const Token& t, const Item& item, std::size_t e, std::size_t item_no,
           std::string& error) {
  auto fail = [&](const char* what) {
    // A quoted text is shown in its quotes: '1' would look like a number.
    error = "cannot read " + quoted_text(t.text, t.quoted ? '"' : '\'') + " as " + what +
            " (item " + std::to_string(item_no) + ")";
    return false;
  };
  switch (item.type) {
    case ItemType::Int32: {
      std::int32_t v = 0;
      if (t.quoted || !parse_integer(t.text, v)) return fail("an integer");
      *static_cast<std::int32_t*>(element(item, e)) = v;
      return true;
    }
    case ItemType::Real4:
    case ItemType::Real8: {
      std::string c_form;
      if (t.quoted || !normalise_real(t.text, c_form)) return fail("a real number");
      // Overflow gives an infinity, as a compiled read does; it is not an error.
      if (item.type == ItemType::Real4) {
        *static_cast<float*>(element(item, e)) = std::strtof(c_form.c_str(), nullptr);
      } else {
        *static_cast<double*>(element(item, e)) = std::strtod(c_form.c_str(), nullptr);
      }
      return true;
    }
    case ItemType::Chars: {
      char* dst = static_cast<char*>(element(item, e));
      std::size_t n = t.text.size() < item.text_len ? t.text.size() : item.text_len;
      std::memcpy(dst, t.text.data(), n);
      std::memset(dst + n, ' ', item.text_len - n);
      return true;
    }
    case ItemType::TextObj:
      *static_cast<Text*>(element(item, e)) = t.text;
      return true;
    case ItemType::Absent:
      break;
  }
  return fail("a value");
}

}  // namespace

std::int64_t repeat_count(std::string_view word, std::string_view& value) {
  value = word;
  std::size_t q = 0;
  while (q < word.size() && is_digit(word[q])) ++q;
  if (q == 0 || q == word.size() || word[q] != '*') return 0;
  std::int64_t r = 0;
  for (std::size_t i = 0; i < q; ++i) r = std::min(r * 10 + (word[i] - '0'), kMaxRepeat);
  value = word.substr(q + 1);
  return r;
}

bool reads_as_number(std::string_view word) {
  std::string_view value;
  const bool repeated = repeat_count(word, value) > 0 || value.size() < word.size();
  if (repeated && value.empty()) return true;  // a null value
  thread_local std::string c_form;  // kept: checks of long lines call this for every word
  return normalise_real(value, c_form);
}

IoResult free_form_read(std::span<const Item> items, RecordSource& src, ReadNotes* notes) {
  if (notes) *notes = {};
  Scanner sc(src, notes);
  if (!sc.fetch()) return {IoStatus::End, "end of file"};
  bool comma_is_separator = false;  // a comma now would end the previous value, not be a null
  std::int64_t repeat_left = 0;
  Token repeated;
  std::size_t item_no = 0;
  std::string error;
  for (const Item& item : items) {
    for (std::size_t e = 0; e < item.count; ++e) {
      sc.values_read = item_no++;
      if (repeat_left > 0) {
        --repeat_left;
        if (!repeated.null && !store(repeated, item, e, item_no, error)) {
          return {IoStatus::Error, error};
        }
        continue;
      }
      if (!sc.skip_to_char()) return {IoStatus::End, "end of file"};
      if (sc.peek() == ',' && comma_is_separator) {
        sc.advance();
        comma_is_separator = false;
        if (!sc.skip_to_char()) return {IoStatus::End, "end of file"};
      }
      if (sc.peek() == '/') return {};
      if (sc.peek() == ',') {  // a null value: the item keeps its value
        sc.advance();
        continue;
      }
      Token t;
      std::int64_t repeat = 1;
      if (!read_token(sc, t, repeat, error)) {
        if (error.empty()) return {IoStatus::End, "end of file inside a quoted text"};
        return {IoStatus::Error, error};
      }
      comma_is_separator = true;
      if (!t.null && !store(t, item, e, item_no, error)) return {IoStatus::Error, error};
      if (repeat > 1) {
        repeat_left = repeat - 1;
        repeated = std::move(t);
      }
    }
  }
  return {};
}

}  // namespace textio::detail
