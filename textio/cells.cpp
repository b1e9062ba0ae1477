// The check of a data line as a row of cells, the way spreadsheets write tables: one value in
// each cell between TABs, no empty cell between commas, no decimal comma.
#include "textio/cells.h"

#include <vector>

#include "textio/freeform.h"

namespace textio::detail {

namespace {

// A line seen as words and the separators between them: [at, end) of the record.
enum class Kind { Word, Tab, Comma };
struct Element {
  Kind kind;
  std::size_t at;
  std::size_t end;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The words, TABs and commas of the record, in order; blanks only separate. `out` is emptied
// first.
void elements_of(std::string_view r, std::span<const TabSpan> tabs, std::vector<Element>& out) {
  out.clear();
  std::size_t k = 0;  // the next expanded TAB
  auto tab_at = [&](std::size_t p) { return k < tabs.size() && tabs[k].at == p; };
  std::size_t p = 0;
  while (p < r.size()) {
    if (tab_at(p)) {
      out.push_back({Kind::Tab, p, tabs[k].end});
      p = tabs[k++].end;
    } else if (r[p] == '\t') {
      out.push_back({Kind::Tab, p, p + 1});
      ++p;
    } else if (r[p] == ',') {
      out.push_back({Kind::Comma, p, p + 1});
      ++p;
    } else if (r[p] == ' ') {
      ++p;
    } else {
      const std::size_t at = p;
      if (r[p] == '\'' || r[p] == '"') {  // a quoted text, a doubled quote standing for one
        const char quote = r[p++];
        while (p < r.size()) {
          if (r[p++] != quote) continue;
          if (p < r.size() && r[p] == quote) {
            ++p;
            continue;
          }
          break;
        }
      } else {
        while (p < r.size() && r[p] != ' ' && r[p] != '\t' && r[p] != ',') ++p;
      }
      out.push_back({Kind::Word, at, p});
    }
  }
}

// The column of record offset `at` in the line as the file holds it: each expanded TAB before
// it counts as one character.
std::size_t column_of(std::size_t at, std::span<const TabSpan> tabs) {
  std::size_t column = at + 1;
  for (const TabSpan& t : tabs) {
    if (t.at >= at) break;
    if (t.end > at) return column_of(t.at, tabs);
    column -= t.end - t.at - 1;
  }
  return column;
}

// Digits alone, with a sign when `signed_ok`: the two sides of a decimal comma.
bool digits_only(std::string_view w, bool signed_ok) {
  if (signed_ok && !w.empty() && (w[0] == '+' || w[0] == '-')) w.remove_prefix(1);
  if (w.empty()) return false;
  for (char c : w)
    if (!is_digit(c)) return false;
  return true;
}

class LineCheck {
 public:
  LineCheck(std::string_view r, std::span<const TabSpan> tabs, CellRule rule,
            std::vector<std::size_t>* empties)
      : r_(r), tabs_(tabs), rule_(rule), empties_(empties) {
    elements_of(r, tabs, e_);
  }
  std::optional<CellFault> run();

 private:
  std::string_view word(const Element& e) const { return r_.substr(e.at, e.end - e.at); }
  std::size_t column(std::size_t at) const { return column_of(at, tabs_); }
  bool has(Kind k) const {
    for (const Element& e : e_)
      if (e.kind == k) return true;
    return false;
  }
  std::optional<CellFault> fixed_columns() const;
  // The two words around the comma e_[i] written tight as one number with a decimal comma.
  bool decimal_comma(std::size_t i) const {
    return i > 0 && i + 1 < e_.size() && e_[i - 1].kind == Kind::Word &&
           e_[i + 1].kind == Kind::Word && e_[i - 1].end == e_[i].at && e_[i].end == e_[i + 1].at &&
           digits_only(word(e_[i - 1]), true) && digits_only(word(e_[i + 1]), false);
  }
  CellFault decimal_fault(std::size_t i) const {
    const std::string number(r_.substr(e_[i - 1].at, e_[i + 1].end - e_[i - 1].at));
    return {column(e_[i].at),
            "'" + number + "' has a decimal comma; write numbers with a decimal point"};
  }
  CellFault empty_cell(std::size_t at, std::size_t cell, Kind between) const {
    return {column(at), "cell " + std::to_string(cell) + " is empty; " +
                            (between == Kind::Tab ? "every cell between TABs must hold a value"
                                                  : "a value must stand between every two commas")};
  }
  // An empty cell ending at `at`: a fault, or its place noted when empty cells are filled.
  std::optional<CellFault> empty_at(std::size_t at, std::size_t cell, Kind between) const {
    if (empties_ == nullptr) return empty_cell(at, cell, between);
    empties_->push_back(at);
    return std::nullopt;
  }

  std::string_view r_;
  std::span<const TabSpan> tabs_;
  CellRule rule_;
  std::vector<std::size_t>* empties_;
  // The line's elements, in a buffer kept from line to line.
  static thread_local std::vector<Element> e_;
};

thread_local std::vector<Element> LineCheck::e_;

std::optional<CellFault> LineCheck::fixed_columns() const {
  if (!has(Kind::Tab)) return std::nullopt;
  // A data line: a year first, or numbers alone (a blank year field); others are headings.
  bool year_first = false;
  bool numbers_only = true;
  bool first = true;
  for (const Element& e : e_) {
    if (e.kind != Kind::Word) continue;
    if (first) year_first = digits_only(word(e), true);
    first = false;
    numbers_only = numbers_only && reads_as_number(word(e));
  }
  if (!year_first && !numbers_only) return std::nullopt;
  for (const Element& e : e_) {
    if (e.kind == Kind::Tab)
      return CellFault{column(e.at),
                       "a TAB in a line whose values are read in fixed columns; write the "
                       "values in their columns without TABs"};
  }
  return std::nullopt;
}

std::optional<CellFault> LineCheck::run() {
  if (rule_ == CellRule::FixedColumns) return fixed_columns();
  bool any_word = false;
  for (const Element& e : e_) {
    if (e.kind != Kind::Word) continue;
    any_word = true;
    if (rule_ == CellRule::Values && !reads_as_number(word(e))) return std::nullopt;
  }
  if (!any_word) {  // blank, or TABs alone: a blank line; commas alone: empty cells
    for (const Element& e : e_)
      if (e.kind == Kind::Comma) return empty_cell(e.at, 1, Kind::Comma);
    return std::nullopt;
  }
  const bool tab_line = has(Kind::Tab);

  std::size_t tabs = 0;    // TABs so far in the line
  std::size_t commas = 0;  // commas so far
  std::size_t gap_tabs = 0;
  std::size_t gap_commas = 0;
  bool seen_word = false;
  for (std::size_t i = 0; i < e_.size(); ++i) {
    const Element& e = e_[i];
    if (e.kind == Kind::Tab) {
      ++tabs;
      // The TAB that ends an empty cell: the first of the line, or a second one in a gap.
      if (!seen_word || ++gap_tabs >= 2) {
        if (std::optional<CellFault> f = empty_at(e.at, tabs, Kind::Tab)) return f;
      }
      continue;
    }
    if (e.kind == Kind::Comma) {
      ++commas;
      if (!seen_word || ++gap_commas >= 2) {
        if (std::optional<CellFault> f = empty_at(e.at, commas, Kind::Comma)) return f;
      }
      if (tab_line && decimal_comma(i)) return decimal_fault(i);
      continue;
    }
    if (seen_word && tab_line && gap_tabs == 0) {
      return CellFault{column(e.at), "cell " + std::to_string(tabs + 1) +
                                         " holds more than one value; every cell between TABs "
                                         "must hold one value"};
    }
    seen_word = true;
    gap_tabs = 0;
    gap_commas = 0;
  }
  // A separator after the last word: the cell after it is empty.
  if (gap_tabs == 0 && gap_commas == 0) return std::nullopt;
  const Kind between = gap_tabs > 0 ? Kind::Tab : Kind::Comma;
  std::optional<CellFault> last =
      empty_at(r_.size(), (between == Kind::Tab ? tabs : commas) + 1, between);
  if (last) last->last_cell = true;
  return last;
}

}  // namespace

std::optional<CellFault> find_cell_fault(std::string_view record, std::span<const TabSpan> tabs,
                                         CellRule rule, std::vector<std::size_t>* empty_cells) {
  if (rule == CellRule::None) return std::nullopt;
  return LineCheck(record, tabs, rule, empty_cells).run();
}

std::string quote_tab_cells(std::string_view record, std::span<const TabSpan> tabs) {
  std::vector<std::string_view> cells;
  std::size_t from = 0;
  std::size_t k = 0;
  for (std::size_t p = 0; p <= record.size();) {
    const bool span = k < tabs.size() && tabs[k].at == p;
    if (p < record.size() && !span && record[p] != '\t') {
      ++p;
      continue;
    }
    cells.push_back(record.substr(from, p - from));
    if (p == record.size()) break;
    p = span ? tabs[k++].end : p + 1;
    from = p;
  }
  if (cells.size() < 2) return {};
  std::string out;
  for (std::string_view cell : cells) {
    const std::size_t first = cell.find_first_not_of(' ');
    cell = first == std::string_view::npos
               ? std::string_view()
               : cell.substr(first, cell.find_last_not_of(' ') - first + 1);
    out += " '";
    for (const char c : cell) {
      if (c == '\'') out += '\'';
      out += c;
    }
    out += '\'';
  }
  return out;
}

std::string fill_empty_cells(std::string_view record, std::span<const std::size_t> empty_cells,
                             std::string_view text) {
  std::string out;
  std::size_t from = 0;
  for (const std::size_t at : empty_cells) {
    out.append(record.substr(from, at - from));
    out.append(" ").append(text).append(" ");
    from = at;
  }
  out.append(record.substr(from));
  return out;
}

}  // namespace textio::detail
