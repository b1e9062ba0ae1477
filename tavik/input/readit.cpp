// readit: the data-kind menu of a variable set and the dispatch to its readers.
#include "tavik/input/readit.h"

#include <array>
#include <string_view>

#include "tavik/driver/dialogue.h"
#include "tavik/input/cases.h"
#include "tavik/input/climate.h"
#include "tavik/input/coords.h"
#include "tavik/input/series.h"
#include "tavik/input/trees.h"
#include "textio/io.h"

namespace tavik {
namespace {

using textio::kConsole;
using textio::Text;

struct KindTexts {
  const char* name;         // the menu entry without its code
  const char* answer_line;  // the data kind's answer line
};

constexpr std::array<KindTexts, 5> kKinds{{
    {"Raw ring width data", "(1x,'Raw ring width option:',t35,i4)"},
    {"Tree-ring index data", "(1x,'Tree-ring index option:',t35,i4)"},
    {"Monthly climate data", "(1x,'Climate data option:',t35,i4)"},
    {"Data stored by series", "(1x,'Sequential data option:',t35,i4)"},
    {"Data stored casewise", "(1x,'Casewise data option:',t35,i4)"},
}};

// The menu until a code 1 to 5 is typed; "/" ends the run.
// Interactive: asked until a code 1 to 5 is typed; "/" ends the run. Replay: the logged code,
// unchecked.
int ask_data_kind(const Dialogue& dlg) {
  const Question q{.before = "(/1X,'The data format options are:')",
                   .prompt =
                       "(4x,'Raw ring width data      (1)'/4x,'Tree-ring index data     (2)'/"
                       "4x,'Monthly climate data     (3)'/4x,'Data stored by series    (4)'/"
                       "4x,'Data stored casewise     (5)',t45,'==> ',$)",
                   .replay = "(T35,I4)",
                   .buffer = 1,
                   .offers = kStop};
  return dlg.ask_int(q, "(I1)", [](std::int32_t v) { return v >= 1 && v <= 5; }).value;
}

[[noreturn]] void refuse(int list_unit, std::string_view console_fmt, std::string_view list_fmt,
                         int kind) {
  if (kind >= 1 && kind <= 5) {
    const std::string_view name = kKinds[kind - 1].name;
    textio::write(kConsole, console_fmt, name);
    textio::write(list_unit, list_fmt, name);
  } else {
    textio::write(kConsole, console_fmt, kind);
    textio::write(list_unit, list_fmt, kind);
  }
  textio::stop_failed(" ");
}

}  // namespace

void readit(Matrix<float>& x, Matrix<float>& work, VariableSetRecord& record, char orientation,
            int max_years, int max_vars, int data_unit, int list_unit, char replay_flag,
            Matrix<float>& coords) {
  const Dialogue dlg(replay_flag);
  const int kind = ask_data_kind(dlg);
  // Only a hand-edited log can hold another code; the record would be left unfilled.
  if (kind < 1 || kind > 5)
    refuse(list_unit, "(/t5,'*** Data kind ',i4,' in the answer log is not 1 to 5 ***'/)",
           "(/t10,'*** Data kind ',i4,' in the answer log is not 1 to 5 ***'/)", kind);
  const bool tree_rings = kind == kRingWidths || kind == kTreeRingIndices;
  dlg.log(kKinds[kind - 1].answer_line, kind);
  record.data_kind = kind;

  // Point k of a coordinates file belongs to variable k of the data file: each data reader
  // returns how many variables its file holds (series, datasets), checked here once.
  Text coords_file(kNameLength);
  char coord_option = '0';
  CoordinatePoints points;
  if (tree_rings) {
    trcoords(coords, coords_file, replay_flag, max_vars, coord_option, &points);
    const int n_read = trees(x, record.n_years, record.n_vars, record.first_year,
                             record.var_labels, kind, orientation, data_unit, list_unit,
                             max_years, max_vars, replay_flag, coords.view(), coord_option);
    check_point_count(points, n_read, "tree-ring series", list_unit);
  } else if (kind == kCasewiseData) {
    casecoords(coords, coords_file, replay_flag, max_vars, coord_option, &points);
    const int n_read = cases(x, work, record.n_years, record.n_vars, record.first_year,
                             record.var_labels, orientation, data_unit, list_unit, max_years,
                             max_vars, replay_flag);
    check_point_count(points, n_read, "variables", list_unit);
  } else if (kind == kMonthlyClimate) {
    climcoords(coords, coords_file, replay_flag, max_vars, coord_option, &points);
    const int n_read =
        climate(x, work, record.var_labels, record.n_years, record.n_vars,
                record.n_climate_datasets, record.first_year, record.first_mask_position,
                record.climate_blocks, orientation, data_unit, list_unit, max_years, max_vars,
                replay_flag, coords.view(), coord_option);
    check_point_count(points, n_read, "climate datasets", list_unit);
  } else {
    seriescoords(coords, coords_file, replay_flag, max_vars, coord_option, &points);
    const int n_read =
        series(x, record.n_years, record.n_vars, record.first_year, record.var_labels,
               orientation, data_unit, list_unit, max_years, max_vars, replay_flag, coords.view());
    check_point_count(points, n_read, "series", list_unit);
  }
}

}  // namespace tavik
