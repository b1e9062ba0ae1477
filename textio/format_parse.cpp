// Format parser: turns a format text into a flat node list once, and caches it by text.
#include <cctype>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "textio/format_nodes.h"

namespace textio {
namespace {

// Raised inside the parser; turned into the error text of parsed_format().
struct ParseFault {
  // Wording without prefix or position; parse_format() adds "Format error: " and the 1-based
  // column, so offset 0 is reported as column 1.
  std::string what;
  std::size_t pos;  // 0-based offset of the fault in the format text
};

// Recursive descent over one text: parse_list() and parse_item() call each other for groups and
// append to a single flat node list. Every fault leaves through fail(), so no method returns an
// error code. An instance serves one run(), since the position is not reset.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  // The view given to the constructor must stay valid until this returns; the Format keeps its own
  // copy of the text. When a fault is thrown, the half-built Format is released with the local
  // pointer.
  std::shared_ptr<Format> run() {
    auto fmt = std::make_shared<Format>();
    fmt->text = std::string(s_);
    fmt_ = fmt.get();
    skip_blanks();
    if (at_end() || s_[p_] != '(') fail("format does not begin with '('", p_);
    ++p_;
    parse_list(0, p_ - 1);
    check_trailing_text();
    FmtNode end{FmtOp::End};
    // The position is already one past the final ")", which as a 1-based number is the column of
    // that parenthesis.
    end.column = static_cast<int>(p_);
    fmt->nodes.push_back(end);
    // Reversion restarts at the last group of the outer level (with its repeat count), or
    // at the beginning of the format when it has none.
    int depth = 0;
    // The last GroupOpen met at depth 0 wins. For (I5,2(F8.3,3(I2)),X) the nodes start I,
    // GroupOpen, F, GroupOpen, so reversion becomes 1: the inner group is met at depth 1 and is
    // passed over.
    for (std::size_t i = 0; i < fmt->nodes.size(); ++i) {
      const FmtNode& nd = fmt->nodes[i];
      if (nd.op == FmtOp::GroupOpen) {
        if (depth == 0) fmt->reversion = static_cast<int>(i);
        ++depth;
      } else if (nd.op == FmtOp::GroupClose) {
        --depth;
      }
      if (is_data(nd.op)) fmt->has_data = true;
    }
    // With (I5,(1X)) has_data is true but this stays false. The transfers test it at a reversion
    // and report an error instead of going round a group that can never take an item.
    for (std::size_t i = static_cast<std::size_t>(fmt->reversion); i < fmt->nodes.size(); ++i)
      if (is_data(fmt->nodes[i].op)) fmt->reversion_has_data = true;
    return fmt;
  }

 private:
  // Never returns, and callers rely on it: the default case of the second switch in parse_item()
  // sets no op and must not reach add().
  [[noreturn]] void fail(std::string what, std::size_t pos) { throw ParseFault{std::move(what), pos}; }

  // Text after the final ")" is ignored (a note after a format read from a file), but a
  // parenthesis or quote there leaves the format's parentheses or quotes unbalanced.
  void check_trailing_text() {
    std::size_t i = s_.find_first_of("()'\"", p_);
    if (i == std::string_view::npos) return;
    if (s_[i] == '(' || s_[i] == ')') {
      fail(std::string("unbalanced parentheses: '") + s_[i] + "' after the end of the format", i);
    }
    fail("unbalanced quote after the end of the format", i);
  }

  bool at_end() const { return p_ >= s_.size(); }
  void skip_blanks() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
  }
  // Moves past blanks but does not consume the letter; callers advance themselves once they accept
  // it. Lower case is accepted this way, and the end of the text gives '\0', which matches no
  // descriptor.
  char peek_upper() {
    skip_blanks();
    return at_end() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(s_[p_])));
  }
  bool is_digit_here() {
    skip_blanks();
    return !at_end() && s_[p_] >= '0' && s_[p_] <= '9';
  }

  // An unsigned number (blanks between digits are ignored, as everywhere in a format);
  // -1 when there is none. Values above `cap` are a fault.
  int read_number(int cap, const char* what) {
    if (!is_digit_here()) return -1;
    std::size_t start = p_;
    long long v = 0;
    while (is_digit_here()) {
      v = v * 10 + (s_[p_] - '0');
      // Checked after each digit, so the value stops growing at the first excess over the cap and
      // cannot overflow, however many digits follow.
      if (v > cap) fail(std::string(what) + " larger than " + std::to_string(cap), start);
      ++p_;
    }
    return static_cast<int>(v);
  }
  // For numbers that must be present: a missing one (-1 from read_number) and one below the
  // minimum get separate messages.
  int need_number(int cap, const char* what, int min_value) {
    std::size_t at = p_;
    int v = read_number(cap, what);
    if (v < 0) fail(std::string(what) + " expected", at);
    if (v < min_value) fail(std::string(what) + " must be at least " + std::to_string(min_value), at);
    return v;
  }

  void add(FmtNode nd, std::size_t col) {
    nd.column = static_cast<int>(col + 1);
    fmt_->nodes.push_back(nd);
  }

  // Items up to the closing ")" of the list opened at `open_pos`.
  void parse_list(int depth, std::size_t open_pos) {
    bool after_comma = false;
    bool empty = true;  // no item yet
    for (;;) {
      skip_blanks();
      if (at_end()) fail("unbalanced parentheses: missing ')'", open_pos);
      char c = s_[p_];
      if (c == ')') {
        // A comma before ")" is accepted, as the reference compiler does.
        if (empty && depth > 0) fail("empty group", p_);
        ++p_;
        return;
      }
      if (c == ',') {
        if (after_comma || empty) fail("unexpected ','", p_);
        after_comma = true;
        ++p_;
        continue;
      }
      parse_item(depth);
      after_comma = false;
      empty = false;
    }
  }

  // Reads the optional number first, because its meaning depends on the letter after it: a repeat
  // count, the scale of P, the count of X or the length of H. rep stays -1 when no number was
  // written, which keeps that case apart from an explicit 0.
  void parse_item(int depth) {
    skip_blanks();
    std::size_t col = p_;
    int sign = 0;
    if (s_[p_] == '+' || s_[p_] == '-') {
      sign = s_[p_] == '-' ? -1 : 1;
      ++p_;
      if (!is_digit_here()) fail("number expected after sign", col);
    }
    int rep = read_number(sign ? kMaxScale : kMaxRepeat, sign ? "scale factor" : "repeat count");
    char c = peek_upper();
    if (at_end()) fail("unbalanced parentheses: missing ')'", col);
    if (sign && c != 'P') fail("signed number allowed only before P", col);

    FmtNode nd{FmtOp::End};
    switch (c) {
      case '(': {
        if (rep == 0) fail("repeat count must be at least 1", col);
        // The limit also bounds the recursion between parse_list() and parse_item().
        if (depth + 1 > kMaxNesting)
          fail("more than " + std::to_string(kMaxNesting) + " nested groups", p_);
        std::size_t open_pos = p_++;
        // An index is kept rather than a reference, because parsing the group's contents adds
        // nodes and may reallocate the vector. The open node's link is filled in once the close
        // node exists.
        std::size_t open_index = fmt_->nodes.size();
        nd.op = FmtOp::GroupOpen;
        nd.rep = rep < 0 ? 1 : rep;
        add(nd, col);
        parse_list(depth + 1, open_pos);
        FmtNode close{FmtOp::GroupClose};
        close.other = static_cast<int>(open_index);
        add(close, p_ - 1);
        fmt_->nodes[open_index].other = static_cast<int>(fmt_->nodes.size() - 1);
        return;
      }
      case '\'':
      case '"': {
        if (rep >= 0) fail("repeat count not allowed before a literal", col);
        parse_quoted(col);
        return;
      }
      case 'P':
        // Zero is allowed here, unlike for the other counts: 0P sets the scale back to none.
        if (rep < 0) fail("scale factor expected before P", p_);
        // An unsigned scale factor was read under the repeat count's larger limit.
        if (rep > kMaxScale) fail("scale factor larger than " + std::to_string(kMaxScale), col);
        ++p_;
        nd.op = FmtOp::Scale;
        nd.n = sign < 0 ? -rep : rep;
        add(nd, col);
        return;
      case 'X':
        if (rep == 0) fail("count must be at least 1", col);
        ++p_;
        nd.op = FmtOp::X;
        nd.n = rep < 0 ? 1 : rep;
        add(nd, col);
        return;
      case 'H': {
        if (rep < 1) fail("character count expected before H", p_);
        ++p_;
        // Subtracting from the size cannot wrap, as the position never passes the end. The
        // characters are then taken raw, so blanks, quotes and parentheses inside an H literal
        // have no special meaning.
        if (s_.size() - p_ < static_cast<std::size_t>(rep))
          fail("H literal runs past the end of the format", col);
        nd.op = FmtOp::Literal;
        nd.n = static_cast<int>(fmt_->literals.size());
        nd.len = rep;
        fmt_->literals.append(s_.substr(p_, static_cast<std::size_t>(rep)));
        p_ += static_cast<std::size_t>(rep);
        add(nd, col);
        return;
      }
      case '/':
        if (rep == 0) fail("repeat count must be at least 1", col);
        ++p_;
        nd.op = FmtOp::Slash;
        nd.rep = rep < 0 ? 1 : rep;
        add(nd, col);
        return;
      default:
        break;
    }
    if (rep == 0) fail("repeat count must be at least 1", col);
    std::size_t dcol = p_;
    ++p_;
    nd.rep = rep < 0 ? 1 : rep;
    bool repeatable = true;
    switch (c) {
      case 'I':
        nd.op = FmtOp::I;
        nd.w = need_number(kMaxWidth, "field width", 0);
        if (peek_upper() == '.') {
          ++p_;
          // Zero-width fields get the smaller limit because the output side builds them in a
          // scratch buffer of fixed size before their width is known.
          nd.d = need_number(nd.w == 0 ? kMaxZeroWidthDigits : kMaxWidth, "minimum digits", 0);
        }
        break;
      case 'F':
      case 'E':
      case 'D':
      case 'G':
        nd.op = c == 'F' ? FmtOp::F : c == 'E' ? FmtOp::E : c == 'D' ? FmtOp::D : FmtOp::G;
        // Of these four only F may have width 0.
        nd.w = need_number(kMaxWidth, "field width", c == 'F' ? 0 : 1);
        if (peek_upper() != '.') fail("'.' and digits expected after the width", p_);
        ++p_;
        nd.d = need_number(nd.w == 0 ? kMaxZeroWidthDigits : kMaxWidth, "digits after the point",
                           0);
        // An E after the digits belongs to E and G only. In F8.3E12.4 it therefore starts a new
        // item, while in E12.4E3 it gives three exponent digits.
        if ((c == 'E' || c == 'G') && peek_upper() == 'E') {
          ++p_;
          nd.e = need_number(kMaxWidth, "exponent digits", 1);
        }
        break;
      case 'L':
        nd.op = FmtOp::L;
        nd.w = need_number(kMaxWidth, "field width", 1);
        break;
      case 'A':
        nd.op = FmtOp::A;
        // A missing width is legal and stays -1, which the transfers take as the length of the
        // text item itself.
        nd.w = read_number(kMaxWidth, "field width");
        if (nd.w == 0) fail("field width must be at least 1", dcol + 1);
        break;
      case 'T': {
        repeatable = false;
        char t = peek_upper();
        if (t == 'L' || t == 'R') {
          ++p_;
          nd.op = t == 'L' ? FmtOp::TL : FmtOp::TR;
        } else {
          nd.op = FmtOp::T;
        }
        nd.n = need_number(kMaxWidth, "position", 1);
        break;
      }
      case 'B': {
        repeatable = false;
        char t = peek_upper();
        if (t != 'N' && t != 'Z') fail(std::string("unknown descriptor '") + s_[dcol] + "'", dcol);
        ++p_;
        nd.op = t == 'N' ? FmtOp::BN : FmtOp::BZ;
        break;
      }
      case 'S': {
        repeatable = false;
        char t = peek_upper();
        // A bare S means SS; a following letter other than P or S is left for the next item.
        nd.op = t == 'P' ? FmtOp::SP : FmtOp::SS;
        if (t == 'P' || t == 'S') ++p_;
        break;
      }
      case ':':
        repeatable = false;
        nd.op = FmtOp::Colon;
        break;
      case '$':
        repeatable = false;
        nd.op = FmtOp::Dollar;
        break;
      default: {
        std::string what = "unknown descriptor '";
        what += s_[dcol];
        what += "'";
        fail(what, dcol);
      }
    }
    // Tests rep, not nd.rep, which already defaults to 1; even an explicit 1, as in 1T5, is
    // refused.
    if (!repeatable && rep >= 0) fail("repeat count not allowed here", col);
    add(nd, col);
  }

  void parse_quoted(std::size_t col) {
    char q = s_[p_];
    std::size_t open = p_++;
    FmtNode nd{FmtOp::Literal};
    // An offset, since the shared literal string may move as it grows. The length is what was
    // added: 'it''s' stores it's, with length 4. The other kind of quote is an ordinary character.
    nd.n = static_cast<int>(fmt_->literals.size());
    for (;;) {
      if (at_end()) fail("unbalanced quote", open);
      char c = s_[p_++];
      if (c == q) {
        if (p_ < s_.size() && s_[p_] == q) {  // a doubled quote stands for one
          fmt_->literals.push_back(q);
          ++p_;
          continue;
        }
        break;
      }
      fmt_->literals.push_back(c);
    }
    nd.len = static_cast<int>(fmt_->literals.size()) - nd.n;
    add(nd, col);
  }

  std::string_view s_;
  std::size_t p_ = 0;
  Format* fmt_ = nullptr;
};

}  // namespace

// Returns null on a format fault and fills `error` when given; on success `error` is left
// untouched. Other exceptions, such as running out of memory, pass through.
std::shared_ptr<const Format> parse_format(std::string_view text, std::string* error) {
  try {
    return Parser(text).run();
  } catch (const ParseFault& f) {
    if (error) {
      *error = "Format error: " + f.what + " at column " + std::to_string(f.pos + 1) +
               " of " + std::string(text);
    }
    return nullptr;
  }
}

// Looks in the thread's last format, then in the shared cache, then parses. Keys are the exact
// text, so formats differing only in blanks are cached separately. Faulty formats are not cached
// and are parsed again on each call, which produces their message each time.
std::shared_ptr<const Format> parsed_format(std::string_view text, std::string* error) {
  // The last format of this thread answers most calls (a table written row by row).
  thread_local std::shared_ptr<const Format> last;
  if (last && last->text == text) return last;

  // Bounded cache: typed formats cannot grow it without limit.
  constexpr std::size_t kMaxCached = 1000;
  static std::mutex mutex;
  static std::unordered_map<std::string, std::shared_ptr<const Format>> cache;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(std::string(text));
    if (it != cache.end()) {
      last = it->second;
      return last;
    }
  }
  std::shared_ptr<const Format> fmt = parse_format(text, error);
  if (!fmt) return nullptr;
  // The lock is not held while parsing, so two threads may parse the same text; emplace() keeps
  // the first entry and the other thread uses its own equal copy. Clearing the cache leaves
  // formats in use alive through their shared pointers.
  std::lock_guard<std::mutex> lock(mutex);
  if (cache.size() >= kMaxCached) cache.clear();
  cache.emplace(fmt->text, fmt);
  last = fmt;
  return fmt;
}

// Repeat counts are shown for groups only: 3F8.3 is named F8.3. Absent digits or exponent digits
// (-1) are left out, so I5 gets no point.
std::string node_name(const Format& fmt, const FmtNode& nd) {
  // Built by appending (operator+ chains on literals trip a false -Wrestrict in GCC 12).
  std::string s;
  auto letter_width = [&](const char* letter) {
    s.append(letter);
    s.append(std::to_string(nd.w));
    if (nd.d >= 0) s.append(".").append(std::to_string(nd.d));
    if (nd.e >= 0) s.append("E").append(std::to_string(nd.e));
  };
  auto count = [&](const char* before, int v, const char* after) {
    s.append(before).append(std::to_string(v)).append(after);
  };
  switch (nd.op) {
    case FmtOp::I: letter_width("I"); break;
    case FmtOp::F: letter_width("F"); break;
    case FmtOp::E: letter_width("E"); break;
    case FmtOp::D: letter_width("D"); break;
    case FmtOp::G: letter_width("G"); break;
    case FmtOp::L: count("L", nd.w, ""); break;
    case FmtOp::A:
      if (nd.w < 0) return "A";
      count("A", nd.w, "");
      break;
    case FmtOp::Literal: s.append("'").append(fmt.literal(nd)).append("'"); break;
    case FmtOp::X: count("", nd.n, "X"); break;
    case FmtOp::T: count("T", nd.n, ""); break;
    case FmtOp::TL: count("TL", nd.n, ""); break;
    case FmtOp::TR: count("TR", nd.n, ""); break;
    case FmtOp::Slash: return "/";
    case FmtOp::Colon: return ":";
    case FmtOp::Dollar: return "$";
    case FmtOp::Scale: count("", nd.n, "P"); break;
    case FmtOp::BN: return "BN";
    case FmtOp::BZ: return "BZ";
    case FmtOp::SP: return "SP";
    case FmtOp::SS: return "SS";
    case FmtOp::GroupOpen: count("", nd.rep, "("); break;
    case FmtOp::GroupClose: return ")";
    case FmtOp::End: return "end";
  }
  return s;
}

}  // namespace textio
