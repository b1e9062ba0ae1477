// Checks of typed and logged years that the readers share.
#include "tavik/input/year_checks.h"

#include "textio/io.h"

namespace tavik {

bool last_year_in_order(const Dialogue& dlg, int list_unit, int first, int last) {
  if (last >= first) return true;
  if (!dlg.replay()) {
    textio::write(textio::kConsole, "(/t5,'*** Last year must not be before the first year ***')");
    return false;
  }
  textio::write(textio::kConsole,
                "(/t5,'*** Last year ',i4,' in the answer log is before the first year ',i4,"
                "' ***'/)",
                last, first);
  textio::write(list_unit,
                "(/t10,'*** Last year ',i4,' in the answer log is before the first year ',i4,"
                "' ***'/)",
                last, first);
  textio::stop_failed(" ");
}

}  // namespace tavik
