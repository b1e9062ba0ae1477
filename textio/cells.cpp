// The checks of a line of a data file as a read takes it: its cells, the way spreadsheets
// write tables (one value in each cell between TABs, no empty cell between commas, no decimal
// comma), the values a free-form read counts on it (a row of a table), the fields a formatted
// read took of it, and a line of names.
#include "textio/cells.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "textio/freeform.h"
#include "textio/number_text.h"

namespace textio::detail {

namespace {

// A line seen as words and the separators between them: [at, end) of the record. A "/" is
// an element of its own only where a free-form read is checked: it ends what the read takes.
enum class Kind { Word, Tab, Comma, Slash };
struct Element {
  Kind kind;
  std::size_t at;
  std::size_t end;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A quoted text at r[p] (a doubled quote standing for one): the offset after it.
std::size_t after_quoted(std::string_view r, std::size_t p) {
  const char quote = r[p++];
  while (p < r.size()) {
    if (r[p++] != quote) continue;
    if (p < r.size() && r[p] == quote) {
      ++p;
      continue;
    }
    break;
  }
  return p;
}

// The words, TABs and commas of the record, in order (and its slashes when `slashes`); blanks
// only separate. `out` is emptied first.
void elements_of(std::string_view r, std::span<const TabSpan> tabs, bool slashes,
                 std::vector<Element>& out) {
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
    } else if (slashes && r[p] == '/') {
      out.push_back({Kind::Slash, p, p + 1});
      ++p;
    } else {
      const std::size_t at = p;
      if (r[p] == '\'' || r[p] == '"') {
        p = after_quoted(r, p);
      } else {
        while (p < r.size() && r[p] != ' ' && r[p] != '\t' && r[p] != ',' &&
               !(slashes && r[p] == '/'))
          ++p;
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
            std::vector<std::size_t>* empties, FreeFormValues* values)
      : r_(r), tabs_(tabs), rule_(rule), empties_(empties), values_(values) {
    elements_of(r, tabs, values != nullptr, e_);
    if (values_ != nullptr) left_before_ = values_->left;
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
  std::optional<CellFault> leading_values();
  // The two words around the comma e_[i] written tight as one number with a decimal comma.
  bool decimal_comma(std::size_t i) const {
    return i > 0 && i + 1 < e_.size() && e_[i - 1].kind == Kind::Word &&
           e_[i + 1].kind == Kind::Word && e_[i - 1].end == e_[i].at && e_[i].end == e_[i + 1].at &&
           digits_only(word(e_[i - 1]), true) && digits_only(word(e_[i + 1]), false);
  }
  CellFault decimal_fault(std::size_t i) const {
    const std::string number(r_.substr(e_[i - 1].at, e_[i + 1].end - e_[i - 1].at));
    return {column(e_[i].at),
            quoted_text(number, '\'') + " has a decimal comma; write numbers with a decimal point"};
  }
  CellFault empty_cell(std::size_t at, std::size_t cell, Kind between) const {
    return {column(at), "cell " + std::to_string(cell) + " is empty; " +
                            (between == Kind::Tab ? "every cell between TABs must hold a value"
                                                  : "a value must stand between every two commas")};
  }
  // An empty cell ending at `at`: a fault, or its place noted (a value of the read) when empty
  // cells are filled.
  std::optional<CellFault> empty_at(std::size_t at, std::size_t cell, Kind between) {
    if (empties_ == nullptr) return empty_cell(at, cell, between);
    empties_->push_back(at);
    if (values_ != nullptr) take(at, 1);
    return std::nullopt;
  }

  // The free-form read's count of values (values_ given): the word e (in TAB cell `cell`, 0
  // outside TAB cells), or `count` values at `at`, taken from what the read still needs.
  std::optional<CellFault> take_word(const Element& e, std::size_t cell);
  void take(std::size_t at, std::uint64_t count);
  // The value the read takes next, counted from 1, as "2 of 3".
  std::string due() const {
    return std::to_string(values_->needed - values_->left + 1) + " of " +
           std::to_string(values_->needed);
  }
  // A "/" (the slash e) that ends the read's values while it still needs some.
  CellFault slash_fault(const Element& e) const {
    return {column(e.at), "a '/' where value " + due() +
                              " is due; write every value (a '/' leaves the rest unread)"};
  }
  // The line's values against the row (values_->rows): more than the row needs, or, in a line
  // of TABs or commas, fewer.
  std::optional<CellFault> row_fault(bool separated) const;

  std::string_view r_;
  std::span<const TabSpan> tabs_;
  CellRule rule_;
  std::vector<std::size_t>* empties_;
  FreeFormValues* values_;
  std::size_t left_before_ = 0;          // values the read needed before the line
  std::uint64_t line_values_ = 0;        // values of the line, up to a "/"
  std::optional<std::size_t> extra_at_;  // the first value beyond the row's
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

std::optional<CellFault> LineCheck::take_word(const Element& e, std::size_t cell) {
  const std::string_view w = word(e);
  std::string_view value;
  const std::int64_t repeat = repeat_count(w, value);
  if (repeat > 0 && cell > 0) {
    return CellFault{column(e.at), "cell " + std::to_string(cell) + " holds " +
                                       quoted_text(w, '\'') +
                                       ", a repeat count; every cell between TABs must hold one "
                                       "value"};
  }
  if (repeat > 0 && value.empty() && values_->left > 0) {
    return CellFault{column(e.at), quoted_text(w, '\'') +
                                       " is a null value (a repeat count without a number) "
                                       "where value " +
                                       due() + " is due; write every value"};
  }
  take(e.at, repeat > 0 ? static_cast<std::uint64_t>(repeat) : 1);
  return std::nullopt;
}

void LineCheck::take(std::size_t at, std::uint64_t count) {
  line_values_ += count;
  if (count > values_->left) {
    if (values_->rows && !extra_at_) extra_at_ = at;
    values_->left = 0;
    return;
  }
  values_->left -= count;
}

std::optional<CellFault> LineCheck::row_fault(bool separated) const {
  if (!values_->rows || (!extra_at_ && (!separated || values_->left == 0))) return std::nullopt;
  std::string what = "the line holds " + std::to_string(line_values_) + " values where ";
  if (left_before_ == values_->needed) {
    what += "a row has " + std::to_string(values_->needed);
  } else {
    what += "the row needs " + std::to_string(left_before_) + " more";
  }
  if (extra_at_) {
    if (left_before_ < values_->needed) what += "; begin each row on a new line";
    return CellFault{column(*extra_at_), what};
  }
  return CellFault{column(r_.size()), what + "; a row with TABs or commas ends at its line end"};
}

// A line that is no data line (a word that is no number): the values before that word are
// counted (a free-form read takes them and fails at the word where it needs more).
std::optional<CellFault> LineCheck::leading_values() {
  if (values_ == nullptr) return std::nullopt;
  for (const Element& e : e_) {
    if (e.kind == Kind::Slash) {
      if (values_->left > 0) return slash_fault(e);
      break;
    }
    if (e.kind != Kind::Word) continue;
    if (!reads_as_number(word(e))) break;
    if (std::optional<CellFault> f = take_word(e, 0)) return f;
  }
  return row_fault(false);
}

std::optional<CellFault> LineCheck::run() {
  if (rule_ == CellRule::FixedColumns) return fixed_columns();
  // A data line: every word a number (in a free-form read, every word before a "/": the read
  // takes nothing after one). Other lines (titles, headings) are left to the read.
  bool any = false;
  bool numbers = true;
  for (const Element& e : e_) {
    if (e.kind == Kind::Tab || e.kind == Kind::Comma) continue;
    any = true;
    if (e.kind == Kind::Slash) break;
    numbers = numbers && reads_as_number(word(e));
  }
  if (!any) return std::nullopt;  // blanks, TABs and commas alone: a blank line
  if (rule_ == CellRule::Values && !numbers) return leading_values();
  const bool tab_line = has(Kind::Tab);

  std::size_t tabs = 0;    // TABs so far in the line
  std::size_t commas = 0;  // commas so far
  std::size_t gap_tabs = 0;
  std::size_t gap_commas = 0;
  bool seen_word = false;
  bool slash = false;
  for (std::size_t i = 0; i < e_.size() && !slash; ++i) {
    const Element& e = e_[i];
    if (e.kind == Kind::Slash) {
      if (values_->left > 0) return slash_fault(e);
      slash = true;  // the rest of the line is not read
      continue;
    }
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
    if (values_ != nullptr) {
      if (std::optional<CellFault> f = take_word(e, tab_line ? tabs + 1 : 0)) return f;
    }
    seen_word = true;
    gap_tabs = 0;
    gap_commas = 0;
  }
  const bool separated = tab_line || has(Kind::Comma);
  // A separator after the last word: the cell after it is empty. Filled, it is a value only
  // where the read still needs one (else a separator that ends the line).
  std::optional<CellFault> last;
  if (!slash && (gap_tabs > 0 || gap_commas > 0)) {
    const Kind between = gap_tabs > 0 ? Kind::Tab : Kind::Comma;
    const std::size_t cell = (between == Kind::Tab ? tabs : commas) + 1;
    if (empties_ == nullptr) {
      last = empty_cell(r_.size(), cell, between);
      last->last_cell = true;
    } else if (values_ == nullptr || values_->left > 0) {
      empties_->push_back(r_.size());
      if (values_ != nullptr) take(r_.size(), 1);
    }
  }
  if (values_ == nullptr) return last;
  // A row that ends at this line end with values still due: its empty last cell says why.
  if (last && values_->rows && separated && values_->left > 0 && !extra_at_) {
    last->last_cell = false;
    return last;
  }
  if (std::optional<CellFault> f = row_fault(separated)) return f;
  return last;
}

}  // namespace

std::optional<CellFault> find_cell_fault(std::string_view record, std::span<const TabSpan> tabs,
                                         CellRule rule, std::vector<std::size_t>* empty_cells,
                                         FreeFormValues* values) {
  if (rule == CellRule::None) return std::nullopt;
  // A line without TABs or commas holds no cells to check: values alone pass, unless a
  // free-form read counts them.
  if (rule != CellRule::Names && values == nullptr && !has_separators(record, tabs))
    return std::nullopt;
  return LineCheck(record, tabs, rule, empty_cells, values).run();
}

namespace {

std::string quoted_cell(std::string_view record, const Element& e) {
  return quoted_text(record.substr(e.at, e.end - e.at), '\'');
}

// The fault of a field that takes no cell while the field after it takes `next`.
CellFault empty_field(std::string_view record, std::span<const TabSpan> tabs, std::size_t at,
                      const Element& next) {
  return {column_of(at, tabs),
          "a field of the format holds no value before the cell " + quoted_cell(record, next)};
}

}  // namespace

std::optional<CellFault> find_field_fault(std::string_view record, std::span<const TabSpan> tabs,
                                          std::span<const TakenField> fields, bool read_ok) {
  if (!has_separators(record, tabs)) {
    if (!read_ok) return std::nullopt;
    // Fixed columns: a number with a blank inside joins parts of two numbers (1   62 as 162).
    for (const TakenField& f : fields) {
      if (!f.number_ignoring_blanks) continue;
      // A blank after a character and before another.
      bool seen = false;
      bool gap = false;
      bool joined = false;
      for (std::size_t i = f.at; i < f.end && !joined; ++i) {
        if (record[i] == ' ') {
          gap = seen;
        } else {
          joined = gap;
          seen = true;
        }
      }
      if (!joined) continue;
      const std::string_view text = record.substr(f.at, f.end - f.at);
      return CellFault{f.at + 1, "the field of columns " + std::to_string(f.at + 1) + "-" +
                                     std::to_string(f.end) + " holds " + quoted_text(text, '\'') +
                                     ", not one number"};
    }
    return std::nullopt;
  }
  thread_local std::vector<Element> e;
  elements_of(record, tabs, false, e);
  if (!read_ok) {
    for (const Element& x : e)
      if (x.kind == Kind::Word && !reads_as_number(record.substr(x.at, x.end - x.at)))
        return std::nullopt;
  }

  // Cells: each must lie whole in one field, and the fields take them in turn. The elements
  // stand in the order of the line, so a field's search begins at the first element that ends
  // after the field's start (a line of thousands of cells and fields costs no square of them).
  std::optional<std::size_t> empty_at;  // a field before which no cell was taken
  for (const TakenField& f : fields) {
    const Element* taken = nullptr;
    const auto first =
        std::partition_point(e.begin(), e.end(), [&f](const Element& x) { return x.end <= f.at; });
    for (auto it = first; it != e.end() && it->at < f.end; ++it) {
      const Element& x = *it;
      if (x.kind != Kind::Word) continue;
      if (taken != nullptr)
        return CellFault{column_of(x.at, tabs), "the cells " + quoted_cell(record, *taken) +
                                                    " and " + quoted_cell(record, x) +
                                                    " fall in one field of the format"};
      taken = &x;
    }
    if (taken == nullptr) {
      if (!empty_at) empty_at = f.at;
      continue;
    }
    if (taken->at < f.at || taken->end > f.end)
      return CellFault{column_of(taken->at, tabs), "the cell " + quoted_cell(record, *taken) +
                                                       " does not lie whole in one field of the "
                                                       "format"};
    if (empty_at) return empty_field(record, tabs, *empty_at, *taken);
  }
  return std::nullopt;
}

bool has_separators(std::string_view record, std::span<const TabSpan> tabs) {
  return !tabs.empty() || record.find_first_of("\t,") != std::string_view::npos;
}

bool separators_only(std::string_view record) {
  return record.find_first_not_of(" \t,") == std::string_view::npos;
}

namespace {

std::string_view trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A name as a cell holds it: surrounding quotes dropped, a doubled quote inside them one.
std::string unquoted(std::string_view cell) {
  if (cell.size() < 2 || (cell[0] != '"' && cell[0] != '\'') || cell.back() != cell[0])
    return std::string(cell);
  std::string name;
  for (std::size_t p = 1; p + 1 < cell.size(); ++p) {
    name += cell[p];
    if (cell[p] == cell[0] && cell[p + 1] == cell[0]) ++p;
  }
  return name;
}

// The cells of a line of names separated by TABs (expanded or kept) or else by commas; a
// quoted text at the start of a cell is part of it whatever it holds. Empty when the line has
// neither.
std::vector<std::string_view> name_cells(std::string_view r, std::span<const TabSpan> tabs) {
  const bool by_tabs = !tabs.empty() || r.find('\t') != std::string_view::npos;
  if (!by_tabs && r.find(',') == std::string_view::npos) return {};
  std::vector<std::string_view> cells;
  std::size_t k = 0;  // the next expanded TAB
  std::size_t from = 0;
  bool cell_start = true;
  for (std::size_t p = 0; p <= r.size();) {
    const bool span = k < tabs.size() && tabs[k].at == p;
    const bool end = p == r.size() || span || r[p] == (by_tabs ? '\t' : ',');
    if (!end) {
      if (cell_start && (r[p] == '"' || r[p] == '\'')) {
        p = after_quoted(r, p);
        cell_start = false;
        continue;
      }
      cell_start = cell_start && r[p] == ' ';
      ++p;
      continue;
    }
    cells.push_back(r.substr(from, p - from));
    if (p == r.size()) break;
    p = span ? tabs[k++].end : p + 1;
    from = p;
    cell_start = true;
  }
  // With commas alone there is no separator in a line without one outside quotes.
  if (cells.size() < 2) return {};
  return cells;
}

// A leading "# " of a line of names (a comment mark, as array libraries write before a
// header): its offset in `text`, or npos.
std::size_t comment_mark(std::string_view text) {
  const std::size_t p = text.find_first_not_of(' ');
  if (p == std::string_view::npos || text[p] != '#' || p + 1 >= text.size() || text[p + 1] != ' ')
    return std::string_view::npos;
  return p;
}

}  // namespace

NamesLine names_line(std::string_view record, std::span<const TabSpan> tabs) {
  NamesLine line;
  const std::vector<std::string_view> cells = name_cells(record, tabs);
  if (!cells.empty()) {
    line.numbers_only = true;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      std::string_view cell = trimmed(cells[i]);
      if (i == 0 && comment_mark(cell) == 0) cell = trimmed(cell.substr(1));
      const std::string name = unquoted(cell);
      line.numbers_only = line.numbers_only && !name.empty() && reads_as_number(name);
      line.text += " '";
      for (const char c : name) {
        if (c == '\'') line.text += '\'';
        line.text += c;
      }
      line.text += '\'';
    }
    line.count = cells.size();
    return line;
  }
  // Names separated by blanks, as the free-form read takes them: a quoted text is one name, a
  // repeat count stands for that many, a "/" ends them.
  line.text.assign(record);
  if (const std::size_t mark = comment_mark(line.text); mark != std::string_view::npos)
    line.text[mark] = ' ';
  const std::string_view r = line.text;
  thread_local std::vector<Element> e;
  elements_of(r, {}, true, e);
  bool numbers = true;
  std::uint64_t count = 0;
  for (const Element& x : e) {
    if (x.kind == Kind::Slash) {
      line.slash = x.at + 1;
      break;
    }
    const std::string_view w = r.substr(x.at, x.end - x.at);
    std::string_view value;
    const std::int64_t repeat = repeat_count(w, value);
    count += repeat > 0 ? static_cast<std::uint64_t>(repeat) : 1;
    numbers = numbers && reads_as_number(w);
  }
  line.count = static_cast<std::size_t>(count);
  line.numbers_only = count > 0 && numbers;
  return line;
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
