// trees: tree-ring variable sets: every series of the file, its label and header coordinates,
// the tree coordinates file, the common period and the series that cover it.
#include "tavik/input/trees.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "tavik/driver/dialogue.h"
#include "tavik/input/coords.h"
#include "tavik/input/series_period.h"
#include "tavik/input/trrw.h"
#include "tavik/input/variable_set.h"
#include "tavik/input/year_checks.h"
#include "textio/io.h"

namespace tavik {
namespace {

using textio::kConsole;
using textio::Text;

bool is_no(const Text& t) { return t.size() > 0 && (t[0] == 'N' || t[0] == 'n'); }
bool header_coordinates(char option) { return option == '1' || option == '2'; }

// The answers of the common-period questions.
struct PeriodAnswer {
  Text okay{1, "y"};
  int first = 0;
  int last = 0;
};

// Asks the common-period questions (interactive) or reads their answer lines (replay). A new
// last year before the new first year, or a new period of more than max_years years, is asked
// again, or ends a replay. Typed answers come after the data: accepting a `full` period
// without years, or a new period that none of the series' `spans` covers, is asked again (a
// replay reads the answers before the data, and its caller checks them against the spans).
PeriodAnswer ask_period(const Dialogue& dlg, int list_unit, int max_years, YearSpan full = {},
                        std::span<const YearSpan> spans = {}) {
  const Question okay_q{.prompt = "(/1x,'Is this common period okay? y/n',t45,'==> ',$)",
                        .replay = "(T38,A)",
                        .offers = kStop};
  PeriodAnswer a;
  for (;;) {
    a.okay = dlg.ask_char(okay_q).value;
    if (!dlg.replay() && a.okay.is_blank()) a.okay = "y";
    if (dlg.replay() || is_no(a.okay) || common_period_has_years(dlg, list_unit, full)) break;
  }
  dlg.log("(1x,'Common period okay:',t38,a)", a.okay);
  if (!is_no(a.okay)) return a;

  const Question first_q{.prompt = "(t5,'New first year',t45,'==> ',$)",
                         .replay = "(T35,I4)",
                         .buffer = 4,
                         .offers = kStop};
  const Question last_q{.prompt = "(t5,'New last year',t45,'==> ',$)",
                        .replay = "(T35,I4)",
                        .buffer = 4,
                        .offers = kStop | kBack};
  LogGroup group(dlg);
  for (bool first_step = true;;) {
    if (first_step) {
      a.first = dlg.ask_int(first_q, "(i4)").value;
      group.line(0, "(1x,'new first year:',t35,i4)", a.first);
      first_step = false;
      continue;
    }
    const Answer<std::int32_t> last = dlg.ask_int(last_q, "(i4)", [&](std::int32_t v) {
      return new_period_ok(dlg, list_unit, a.first, v, max_years) &&
             period_keeps_series(dlg, list_unit, spans, {a.first, v});
    });
    if (last.back()) {
      first_step = true;
      continue;
    }
    a.last = last.value;
    if (dlg.replay()) new_period_ok(dlg, list_unit, a.first, a.last, max_years);
    group.line(1, "(1x,'New last year:',t35,i4)", a.last);
    break;
  }
  group.commit();
  return a;
}

// A header field converted without an error branch: a field that is not a number ends the run.
float header_field(std::string_view field, std::string_view format) {
  float v = 0.0f;
  const textio::IoResult r = textio::read_buffer(field, format, v);
  if (!r.ok()) textio::detail::fatal("READ", textio::kBufferText, r);
  return v;
}

// Degrees and minutes to decimal degrees; the sign of the degrees is the hemisphere's ("-0"
// is not negative).
float decimal_degrees(float degrees, float minutes) {
  return degrees >= 0.0f ? degrees + minutes / 60.0f : degrees - minutes / 60.0f;
}

// Longitude and latitude from a title line in the Pell (option "1") or ITRDB (option "2")
// header layout.
void title_coordinates(const Text& title, char option, float& lon, float& lat) {
  struct Columns {
    std::size_t lat_deg, lat_min, lon_deg, lon_min;  // first columns, 0-based
  };
  const Columns c = option == '1' ? Columns{34, 38, 42, 47} : Columns{46, 49, 51, 55};
  const float lat_deg = header_field(title.sub(c.lat_deg, c.lat_deg + 2), "(f3.0)");
  const float lat_min = header_field(title.sub(c.lat_min, c.lat_min + 1), "(f2.0)");
  const float lon_deg = header_field(title.sub(c.lon_deg, c.lon_deg + 3), "(f4.0)");
  const float lon_min = header_field(title.sub(c.lon_min, c.lon_min + 1), "(f2.0)");
  lat = decimal_degrees(lat_deg, lat_min);
  lon = decimal_degrees(lon_deg, lon_min);
}

// The series' label: ID, a blank, the first 71 characters of its title line.
Text series_label(const Text& id, const Text& title) {
  Text label(kLabelLength, id.view());
  for (std::size_t i = 0; i < 71; ++i) label[9 + i] = title[i];
  return label;
}

// The series as read, before the common period is applied.
struct ReadSeries {
  std::vector<std::vector<float>> values;  // each at most max_years values
  std::vector<YearSpan> spans;
  std::vector<Text> labels;
};

ReadSeries read_all(int data_kind, int data_unit, int list_unit, int max_years, int max_vars,
                    MatrixView<float> coords, char coord_option) {
  const TreeRingMode mode = data_kind == 1 ? TreeRingMode::RingWidths : TreeRingMode::Indices;
  ReadSeries s;
  Text id(8);
  Text title(kLabelLength);
  std::vector<float> values;
  int first = 0;
  int count = 0;
  int counter = 0;
  for (;;) {
    if (mode == TreeRingMode::Indices) id = "********";
    SeriesNotes notes;
    trrw(id, first, count, values, counter, data_unit, mode, title, coord_option, list_unit,
         &notes);
    if (count <= 0) break;
    if (counter > max_vars) {
      textio::write(kConsole, "(/t5,'*** Number of series exceeds maximum allowed (',i5,') ***'/)",
                    max_vars);
      textio::write(list_unit,
                    "(/t10,'*** Number of series exceeds maximum allowed (',i5,') ***'/)",
                    max_vars);
      textio::stop_failed(" ");
    }
    const int k = counter - 1;
    s.labels.push_back(series_label(id, title));
    if (header_coordinates(coord_option)) {
      title_coordinates(title, coord_option, coords(k, 0), coords(k, 1));
      check_header_point(data_unit, notes.title_record, "series " + std::to_string(counter),
                         coords(k, 0), coords(k, 1), list_unit);
    }

    const int last = first + count - 1;
    textio::write(list_unit, "(t10,i3,2x,a,3i6,' Years',2x,a71)", counter, id, first, last, count,
                  title);
    if (notes.thousandths)
      textio::write(list_unit,
                    "(t15,'Measured in 0.001 mm (end marker -9999): values stored in mm')");
    std::size_t skip = 0;
    if (count > max_years) {
      textio::write(kConsole,
                    "(/t5,'*** Series length ',i4,' exceeds maximum allowed (',i4,') ***'/"
                    "t13,'*** Only the last ',i4,' years are saved ***'/)",
                    count, max_years, max_years);
      skip = static_cast<std::size_t>(count - max_years);
      first = last - max_years + 1;
    }
    s.values.emplace_back(values.begin() + static_cast<std::ptrdiff_t>(skip), values.end());
    s.spans.push_back({first, last});
  }
  return s;
}

void write_tree_coords_file(const ReadSeries& s, MatrixView<float> coords) {
  textio::open(kTreeCoordsUnit, kTreeCoordsFile, textio::OpenStatus::Unknown);
  textio::write(kTreeCoordsUnit, "('     Lon     Lat    Series headers')");
  for (std::size_t k = 0; k < s.labels.size(); ++k)
    textio::write(kTreeCoordsUnit, "(f9.2,f8.2,3x,a)", coords(static_cast<int>(k), 0),
                  coords(static_cast<int>(k), 1), s.labels[k]);
  textio::close(kTreeCoordsUnit);
}

}  // namespace

int trees(Matrix<float>& x, int& n_years, int& n_vars, int& first_year,
          std::vector<Text>& var_labels, int data_kind, char orientation, int data_unit,
          int list_unit, int max_years, int max_vars, char replay_flag, MatrixView<float> coords,
          char coord_option) {
  if (orientation != 'c' && orientation != 'C')
    throw std::invalid_argument("trees: only the column layout (orientation c) is built");
  if (coords.ld() < max_vars || coords.cols() < 2)
    throw std::invalid_argument("trees: the coordinates array needs max_vars rows");
  const Dialogue dlg(replay_flag);
  // A replay reads the common-period answers before the data.
  PeriodAnswer answer;
  if (dlg.replay()) answer = ask_period(dlg, list_unit, max_years);

  ReadSeries s =
      read_all(data_kind, data_unit, list_unit, max_years, max_vars, coords, coord_option);
  const int n_read = static_cast<int>(s.labels.size());
  if (n_read == 0) {
    // No period can be formed: the starting bounds -9999 and 9999 would be all there is.
    textio::write(kConsole, "(/t5,'*** No tree-ring series read from the data file ***'/)");
    textio::write(list_unit, "(/t10,'*** No tree-ring series read from the data file ***'/)");
    textio::stop_failed(" ");
  }
  if (header_coordinates(coord_option)) write_tree_coords_file(s, coords);

  const YearSpan full = common_period(s.spans);
  textio::write(kConsole, "(/1x,'Number of tree-ring series read: ',i5)", n_read);
  textio::write(kConsole, "(1x,'Full common period: ',t27,i4,'-',i4,2x,i4,' years')", full.first,
                full.last, full.n_years());

  if (!dlg.replay()) answer = ask_period(dlg, list_unit, max_years, full, s.spans);
  const YearSpan chosen = is_no(answer.okay) ? YearSpan{answer.first, answer.last} : full;
  if (dlg.replay() && !is_no(answer.okay)) common_period_has_years(dlg, list_unit, full);
  if (dlg.replay() && is_no(answer.okay)) period_keeps_series(dlg, list_unit, s.spans, chosen);
  textio::write(kConsole, "(1x,'Selected common period: 't27,i4,'-',i4,2x,i4,' years')",
                chosen.first, chosen.last, chosen.n_years());

  x.resize(max_years, n_read);
  for (int k = 0; k < n_read; ++k)
    std::copy(s.values[k].begin(), s.values[k].end(), x.view().col(k));
  ensure_labels(var_labels, n_read);
  std::copy(s.labels.begin(), s.labels.end(), var_labels.begin());
  const std::vector<int> kept = retain_series(x.view(), s.spans, chosen, var_labels, coords);

  textio::write(kConsole, "(/1x,'Tree-ring series retained for modeling:')");
  textio::write(list_unit, "(/t10,'Tree-ring series retained for modeling:'/)");
  for (int m = 0; m < static_cast<int>(kept.size()); ++m) {
    textio::write(kConsole, "(2i5,2i6,3x,a)", m + 1, kept[m] + 1, chosen.first, chosen.last,
                  var_labels[m]);
    textio::write(list_unit, "(t10,2i5,2i6,3x,a)", m + 1, kept[m] + 1, chosen.first, chosen.last,
                  var_labels[m]);
  }

  n_vars = static_cast<int>(kept.size());
  n_years = chosen.n_years();
  first_year = chosen.first;
  if (data_kind == 1)
    textio::write(list_unit, "(/t10,'Tree-ring data type:',t45,'ring widths')");
  else
    textio::write(list_unit, "(/t10,'Tree-ring data type:',t45,'ring indices')");
  textio::write(list_unit, "(t10,'Data format:',t45,'tucson trl')");
  textio::write(list_unit, "(t10,'Common first year:',t45,i4)", chosen.first);
  textio::write(list_unit, "(t10,'Common last year:',t45,i4)", chosen.last);
  textio::write(list_unit, "(t10,'Number of years:',t45,i4)", n_years);
  textio::write(list_unit, "(t10,'Number of series:',t45,i4)", n_vars);
  return n_read;
}

}  // namespace tavik
