// Fuzz target: a tavik data reader through readit, with typed or replayed answers. One source,
// built once per reader: FUZZ_DATA_KIND is the data kind the target holds its inputs to (1 for
// the tree-ring readers, where the input may choose 2, index data), or 0 for the coordinate
// readers alone (the input's data kind picks the reader).
//
// Input: line 1 "T" (typed answers) or "R" (replay), then optionally the year and variable
// capacities (at most 2500 and 3301, the predictor set's; default 2500 and 100, so that a
// typed number of series does not make each run fill a matrix of 33 MB); then four parts
// separated by lines "=====": the console script, the old answer log (replay), the data file
// (open on unit 3) and a file named "c" (a coordinates file to name in the answers). The first line
// of the script (typed) or of the log (replay) holds the data kind; the target puts its own kind
// there.
//
// A program stop or a fatal I/O error is a normal end. A reader that returns must leave a
// usable variable set: years and variables from 0 to the capacities (casewise data may hold no
// case and a set may keep no variable: the driver ends such a run), the series matrix and the
// labels as large as they say.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "tavik/input/coords.h"
#include "tavik/input/readit.h"
#include "textio/io.h"

#ifndef FUZZ_DATA_KIND
#error "FUZZ_DATA_KIND must be defined"
#endif

namespace {

constexpr int kDataUnit = 3;
constexpr int kListUnit = 6;
constexpr int kOldLogUnit = 10;
constexpr int kNewLogUnit = 11;

// The answer lines of the data-kind question, as readit writes them.
constexpr const char* kKindLabels[] = {
    " Raw ring width option:", " Tree-ring index option:", " Climate data option:",
    " Sequential data option:", " Casewise data option:"};

std::string kind_log_line(int kind) {
  std::string line = kKindLabels[kind - 1];
  line.resize(34, ' ');
  char code[8];
  std::snprintf(code, sizeof code, "%4d", kind);
  return line + code;
}

// The data kind an input names: the first character typed, or the code of the logged line.
int named_kind(std::string_view line, bool replay) {
  char c = line.empty() ? ' ' : line[0];
  if (replay) {
    const std::size_t code = line.find_first_not_of(' ', std::min<std::size_t>(line.size(), 34));
    c = code == std::string_view::npos ? ' ' : line[code];
  }
  return c >= '1' && c <= '5' ? c - '0' : 0;
}

int number_or(std::string_view& header, int fallback, int lowest, int highest) {
  const std::size_t b = header.find_first_of("0123456789");
  if (b == std::string_view::npos) return fallback;
  long v = 0;
  std::size_t e = b;
  while (e < header.size() && header[e] >= '0' && header[e] <= '9') {
    v = std::min(v * 10 + (header[e] - '0'), 100000L);
    ++e;
  }
  header.remove_prefix(e);
  return static_cast<int>(std::clamp<long>(v, lowest, highest));
}

void check_set(const tavik::VariableSetRecord& record, const tavik::Matrix<float>& x, int max_years,
               int max_vars) {
  const bool ok = record.n_years >= 0 && record.n_years <= max_years && record.n_vars >= 0 &&
                  record.n_vars <= max_vars && x.rows() >= record.n_years &&
                  x.cols() >= record.n_vars &&
                  static_cast<int>(record.var_labels.size()) >= record.n_vars;
  if (!ok) {
    std::fprintf(stderr, "readit returned an unusable set: %d years, %d variables, x %d x %d\n",
                 record.n_years, record.n_vars, x.rows(), x.cols());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto [header, rest] = fuzz::first_line(input);
  const bool replay = !header.empty() && (header[0] == 'R' || header[0] == 'r');
  const int max_years = number_or(header, 2500, 1, 2500);
  const int max_vars = number_or(header, 100, 1, 3301);
  const std::vector<std::string_view> parts = fuzz::split_parts(rest, 4);
  if (fuzz::names_outside_folder(parts[0]) || fuzz::names_outside_folder(parts[1])) return 0;

  auto [kind_line, after_kind] = fuzz::first_line(replay ? parts[1] : parts[0]);
  int kind = named_kind(kind_line, replay);
  if (FUZZ_DATA_KIND != 0) {
    const bool tree_rings = FUZZ_DATA_KIND == tavik::kRingWidths;
    kind = tree_rings && kind == tavik::kTreeRingIndices ? kind : FUZZ_DATA_KIND;
  }
  if (kind == 0) kind = tavik::kSeriesData;
  const std::string kind_answer =
      (replay ? kind_log_line(kind) : std::to_string(kind)) + "\n" + std::string(after_kind);
  const std::string script(replay ? parts[0] : std::string_view(kind_answer));
  const std::string_view log = replay ? std::string_view(kind_answer) : std::string_view();

  fuzz::enter_clean_folder();
  fuzz::write_file("d", parts[2]);
  fuzz::write_file("c", parts[3]);
  if (replay) fuzz::write_file("log", log);
  fuzz::run_with_console(script, [&] {
    textio::open(kListUnit, "listing", textio::OpenStatus::Unknown);
    if (replay) {
      textio::open(kOldLogUnit, "log", textio::OpenStatus::Old);
    } else {
      textio::open(kNewLogUnit, "newlog", textio::OpenStatus::Unknown);
    }
    textio::open(kDataUnit, "d", textio::OpenStatus::Old);
    const char replay_flag = replay ? 'Y' : 'N';
    tavik::Matrix<float> coords;
    if (FUZZ_DATA_KIND == 0) {
      // The coordinate reader of the kind, after the data-kind answer readit would take.
      textio::Text skipped(80);
      if (replay) {
        textio::read(kOldLogUnit, "(a)", skipped);
      } else {
        textio::read_answer(skipped);
      }
      textio::Text file_name(tavik::kNameLength);
      char option = ' ';
      auto reader = kind == tavik::kRingWidths || kind == tavik::kTreeRingIndices ? tavik::trcoords
                    : kind == tavik::kMonthlyClimate ? tavik::climcoords
                    : kind == tavik::kCasewiseData   ? tavik::casecoords
                                                     : tavik::seriescoords;
      reader(coords, file_name, replay_flag, max_vars, option, nullptr);
      if (coords.rows() < max_vars || coords.cols() < 2) std::abort();
      return;
    }
    tavik::Matrix<float> x;
    tavik::Matrix<float> work;
    tavik::VariableSetRecord record;
    tavik::readit(x, work, record, 'c', max_years, max_vars, kDataUnit, kListUnit, replay_flag,
                  coords);
    check_set(record, x, max_years, max_vars);
  });
  return 0;
}
