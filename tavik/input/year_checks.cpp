// Checks of typed and logged years that the readers share.
#include "tavik/input/year_checks.h"

#include "textio/io.h"

namespace tavik {

// Supplies the range and the reason for the message, while the comparison and the refusal happen
// in textio::check_written_year. Both limits count as writable, since -999 and 9999 each fill four
// columns.
void check_written_year(const textio::LinePlace& place, double year, int list_unit) {
  textio::check_written_year(place, year, {kFirstWrittenYear, kLastWrittenYear},
                             {"tavik writes a year in four columns (in its answer log, its "
                              "listing and its result files), which hold the years -999 to 9999"},
                             list_unit);
}

bool last_year_in_order(const Dialogue& dlg, int list_unit, int first, int last) {
  // Equal years pass: 1900 to 1900 is a period of one year.
  if (last >= first) return true;
  // A typed answer leaves no trace on the listing; the caller gets false and must ask again.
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
  // stop_failed does not return, so in replay mode a caller never sees false and this path needs
  // no return value.
  textio::stop_failed(" ");
}

bool period_fits(const Dialogue& dlg, int list_unit, int first, int last, int max_years) {
  // Both end years count, so 1901 to 2000 is 100 years and fits a max_years of 100. The sum is
  // done in long long because typed years such as -2000000000 and 2000000000 lie further apart
  // than an int can hold. A reversed period gives a count of zero or less and passes here.
  if (static_cast<long long>(last) - first + 1 <= max_years) return true;
  if (!dlg.replay()) {
    textio::write(textio::kConsole, "(/t5,'*** A period may hold at most ',i4,' years ***')",
                  max_years);
    return false;
  }
  textio::write(textio::kConsole,
                "(/t5,'*** Period ',i4,'-',i4,' in the answer log holds more than ',i4,"
                "' years ***'/)",
                first, last, max_years);
  textio::write(list_unit,
                "(/t10,'*** Period ',i4,'-',i4,' in the answer log holds more than ',i4,"
                "' years ***'/)",
                first, last, max_years);
  textio::stop_failed(" ");
}

bool new_period_ok(const Dialogue& dlg, int list_unit, int first, int last, int max_years) {
  // The order check must come first: 1950 to 1900 counts as -49 years, which period_fits would
  // accept. The && also stops at the first failure, so one bad answer brings one message.
  return last_year_in_order(dlg, list_unit, first, last) &&
         period_fits(dlg, list_unit, first, last, max_years);
}

bool period_keeps_variables(const Dialogue& dlg, int list_unit, int first, int last, int kept) {
  // The decision rests on kept alone; first and last serve only the messages, so the caller must
  // have counted kept for this same period.
  if (kept >= 1) return true;
  if (!dlg.replay()) {
    textio::write(textio::kConsole,
                  "(/t5,'*** No variable covers the whole period ',i4,'-',i4,' ***')", first, last);
    return false;
  }
  textio::write(textio::kConsole,
                "(/t5,'*** No variable covers the whole period ',i4,'-',i4,"
                "' in the answer log ***'/)",
                first, last);
  textio::write(list_unit,
                "(/t10,'*** No variable covers the whole period ',i4,'-',i4,"
                "' in the answer log ***'/)",
                first, last);
  textio::stop_failed(" ");
}

bool period_keeps_series(const Dialogue& dlg, int list_unit, std::span<const YearSpan> spans,
                         YearSpan period) {
  // Counts the series that cover the period, then leaves the verdict and the messages to
  // period_keeps_variables.
  return period_keeps_variables(dlg, list_unit, period.first, period.last,
                                covering_count(spans, period));
}

bool common_period_has_years(const Dialogue& dlg, int list_unit, YearSpan common) {
  // A single shared year is enough.
  if (common.n_years() >= 1) return true;
  if (!dlg.replay()) {
    // The prompt asks for N because accepting the same common period again would fail the same
    // way.
    textio::write(textio::kConsole,
                  "(/t5,'*** The series have no years in common: answer N and type a period ***')");
    return false;
  }
  textio::write(textio::kConsole,
                "(/t5,'*** The series have no years in common: the common period ',i4,'-',i4,"
                "' accepted in the answer log has no years ***'/)",
                common.first, common.last);
  textio::write(list_unit,
                "(/t10,'*** The series have no years in common: the common period ',i4,'-',i4,"
                "' accepted in the answer log has no years ***'/)",
                common.first, common.last);
  textio::stop_failed(" ");
}

}  // namespace tavik
