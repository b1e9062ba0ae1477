// The parsed form of a format: a flat list of nodes with group brackets (internal to textio).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textio/format.h"
#include "textio/format_edit.h"

namespace textio {

// Limits on numbers written in a format. Formats come from users and data files, so every
// count, width and position is bounded: no format can ask for unbounded memory or time (the
// scale factor and zero-width digits: kMaxScale and kMaxZeroWidthDigits in format_edit.h).
inline constexpr int kMaxRepeat = 100000;
inline constexpr int kMaxWidth = 100000;  // field widths, digits, positions, X counts
inline constexpr int kMaxNesting = 20;    // groups inside the outer parentheses

enum class FmtOp : std::uint8_t {
  // data edit descriptors
  I, F, E, D, G, L, A,
  // control and position
  Literal,     // quoted text or nH
  X,           // nX: move right n
  T,           // Tn: to column n
  TL,          // TLn: move left n
  TR,          // TRn: move right n
  Slash,       // "/": end of record
  Colon,       // ":": stop when no items remain
  Dollar,      // "$": no line end after the last record
  Scale,       // kP
  BN, BZ,      // blanks in numeric input: ignored / zeros
  SP, SS,      // plus sign on output: shown / not shown (S is SS)
  GroupOpen,   // "(" of a repeated group
  GroupClose,  // ")" of a repeated group
  End,         // the final ")" of the format
};

struct FmtNode {
  FmtOp op;
  int rep = 1;          // repeat count (data descriptors, groups, "/")
  int w = 0;            // field width; -1 for A without width
  int d = -1;           // digits after the point (F, E, D, G) or minimum digits (I); -1 absent
  int e = -1;           // exponent digits (Ee); -1 absent
  int n = 0;            // X/T/TL/TR count or column, kP scale, literal offset
  int len = 0;          // literal length
  int other = 0;        // GroupOpen: index of its GroupClose; GroupClose: index of its open
  int column = 0;       // 1-based column of the node in the format text
};

inline bool is_data(FmtOp op) { return op <= FmtOp::A; }

class Format {
 public:
  std::string text;
  std::vector<FmtNode> nodes;   // ends with an End node
  std::string literals;         // literal texts, referenced by offset/length
  int reversion = 0;            // node where reversion restarts
  bool has_data = false;        // any data descriptor at all
  bool reversion_has_data = false;  // a data descriptor from `reversion` to the end

  std::string_view literal(const FmtNode& nd) const {
    return std::string_view(literals).substr(static_cast<std::size_t>(nd.n),
                                             static_cast<std::size_t>(nd.len));
  }
};

// Parses without the cache (the cache in parsed_format() calls this).
std::shared_ptr<const Format> parse_format(std::string_view text, std::string* error);

// Short name of a node for messages and traces, e.g. "F8.3", "T45", "'abc'", "/".
std::string node_name(const Format& fmt, const FmtNode& nd);

}  // namespace textio
