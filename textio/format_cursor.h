// The format cursor: walks the nodes of a parsed format for one transfer (internal to textio).
//
// It expands repeat counts and groups and performs format reversion; the caller acts on each
// node it hands out (edits a field, moves the position, ends a record) and says whether items
// remain. The cursor never sees values or records.
#pragma once

#include "textio/format_nodes.h"

namespace textio {

class FormatCursor {
 public:
  enum class Step {
    Data,       // a data edit descriptor for the next item
    Control,    // a literal, position, "/", ":" (items left), sign, blank or scale node
    Reversion,  // the format restarts: the record ends (output) or the next one is read
    Done,       // the transfer is complete
  };

  explicit FormatCursor(const Format& fmt) : fmt_(fmt) {}

  // The next node to act on. With no items left, stops (Done) at the next data descriptor,
  // ":" or the final ")", which `node` then names. The caller must not ask for data when the
  // format has none for the part it reverts to (Format::reversion_has_data).
  Step next(bool items_left, const FmtNode*& node) {
    for (;;) {
      if (rep_left_ > 0) {
        --rep_left_;
        node = cur_;
        if (is_data(cur_->op)) {
          if (!items_left) {
            ++rep_left_;
            return Step::Done;
          }
          return Step::Data;
        }
        return Step::Control;
      }
      const FmtNode& nd = fmt_.nodes[static_cast<std::size_t>(idx_)];
      switch (nd.op) {
        case FmtOp::GroupOpen:
          stack_[depth_++] = {idx_, nd.rep};
          ++idx_;
          continue;
        case FmtOp::GroupClose: {
          Level& top = stack_[depth_ - 1];
          if (--top.left > 0) {
            idx_ = top.open + 1;
          } else {
            --depth_;
            ++idx_;
          }
          continue;
        }
        case FmtOp::End:
          node = &nd;
          if (!items_left) return Step::Done;
          idx_ = fmt_.reversion;
          depth_ = 0;
          return Step::Reversion;
        case FmtOp::Colon:
          node = &nd;
          if (!items_left) return Step::Done;
          // Handed out (the caller ignores it) so that a group of colons alone still counts
          // as a step of the transfer and cannot loop inside the cursor.
          ++idx_;
          return Step::Control;
        default:
          node = &nd;
          if (is_data(nd.op) && !items_left) return Step::Done;
          cur_ = &nd;
          rep_left_ = nd.rep - 1;
          ++idx_;
          return is_data(nd.op) ? Step::Data : Step::Control;
      }
    }
  }

 private:
  struct Level {
    int open;
    int left;
  };
  const Format& fmt_;
  int idx_ = 0;
  int rep_left_ = 0;
  const FmtNode* cur_ = nullptr;
  Level stack_[kMaxNesting + 1]{};
  int depth_ = 0;
};

}  // namespace textio
