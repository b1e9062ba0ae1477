// Record tidying shared by file and console input: carriage returns dropped, TABs expanded.
#include "textio/record_text.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace textio::detail {

namespace {
// Wider tab stops make no sense in a text record and would let TABSIZE blow up record sizes.
constexpr long kMaxTabWidth = 1000;
}  // namespace

std::string record_too_long() {
  return "the line is longer than " + std::to_string(kMaxRecordLength) + " characters";
}

int tab_width_from_env() {
  const char* v = std::getenv("TABSIZE");
  if (v == nullptr || *v == '\0') return 8;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  // A number with trailing characters, a negative one or one above 1000 falls back to 8 and is not
  // clamped. Digits that overflow come back from strtol as LONG_MAX or LONG_MIN, so the same test
  // catches them.
  if (*end != '\0' || n < 0 || n > kMaxTabWidth) return 8;
  return static_cast<int>(n);
}

bool record_needs_tidying(std::string_view raw, int tab_width) {
  if (std::memchr(raw.data(), '\r', raw.size()) != nullptr) return true;
  return tab_width > 0 && std::memchr(raw.data(), '\t', raw.size()) != nullptr;
}

bool tidy_record(std::string_view raw, int tab_width, std::string& out,
                 std::vector<TabSpan>* tabs) {
  out.clear();
  out.reserve(raw.size() < kMaxRecordLength ? raw.size() : kMaxRecordLength);
  for (char c : raw) {
    if (c == '\r') continue;
    if (c == '\t' && tab_width > 0) {
      std::size_t tw = static_cast<std::size_t>(tab_width);
      // Columns are counted in the tidied text, so a dropped carriage return takes none. At width
      // 8, 3 characters written give 5 blanks and 8 written give 8: a TAB never vanishes.
      std::size_t blanks = tw - out.size() % tw;
      if (out.size() + blanks > kMaxRecordLength) return false;
      // Noted before the append, while out.size() is still the first blank; the end is one past
      // the last, {3, 8} in that example.
      if (tabs != nullptr) tabs->push_back({out.size(), out.size() + blanks});
      out.append(blanks, ' ');
      continue;
    }
    if (out.size() == kMaxRecordLength) return false;
    out.push_back(c);
  }
  return true;
}

bool deliver_record(std::string_view raw, int tab_width, std::string& tidied,
                    std::string_view& record, std::string& why, std::vector<TabSpan>* tabs) {
  // Raw text over the byte limit is neither scanned nor copied; the else branch then finds it too
  // long as well.
  const bool bytes_fit = raw.size() <= kMaxRawRecordLength;
  bool fits;
  if (tabs != nullptr) tabs->clear();
  if (bytes_fit && record_needs_tidying(raw, tab_width)) {
    fits = tidy_record(raw, tab_width, tidied, tabs);
    // The view points into `tidied`, so it holds only until that string next changes.
    record = tidied;
  } else {
    fits = raw.size() <= kMaxRecordLength;
    record = raw;
  }
  if (fits) return true;
  why = record_too_long();
  if (bytes_fit && tab_width > 0 && std::memchr(raw.data(), '\t', raw.size()) != nullptr)
    why += " with its TABs expanded (tab width " + std::to_string(tab_width) + ")";
  return false;
}

}  // namespace textio::detail
