// Checks of typed and logged years that the readers share.
#pragma once

#include <span>

#include "tavik/driver/dialogue.h"
#include "tavik/input/series_period.h"
#include "textio/refusal.h"

namespace tavik {

// The years tavik's files hold. tavik writes a year in four columns ("i4") in its answer log,
// its listing, its result and intermediate files and on the console, and four columns hold
// the years -999 to 9999: a year beyond them would be written as "****" (and a log holding
// that could not be replayed).
inline constexpr int kFirstWrittenYear = -999;
inline constexpr int kLastWrittenYear = 9999;

// Ends the run early on its data (exit status 3: textio::refuse_line, on the console and the
// listing on `list_unit`) naming `place`, the line that holds `year`, when `year` lies beyond
// kFirstWrittenYear..kLastWrittenYear; the message says the years tavik holds.
void check_written_year(const textio::LinePlace& place, double year, int list_unit);

// True when `last` is not before `first`. Otherwise, for a typed answer (`dlg` interactive) a
// console line says so and false has the question asked again; for an answer read from the
// old log (`dlg` in replay mode) the console and the listing say so and the run ends (exit
// status 3): a period whose last year precedes its first has no years to read or keep.
bool last_year_in_order(const Dialogue& dlg, int list_unit, int first, int last);

// True when the period first..last holds at most `max_years` years, the capacity of the set's
// series matrix. Otherwise a typed answer is asked again after a console line, and an answer
// read from the old log ends the run with a message on the console and the listing (exit
// status 3).
bool period_fits(const Dialogue& dlg, int list_unit, int first, int last, int max_years);

// The checks of a new period first..last typed or logged for a set of at most `max_years`
// years: last_year_in_order, then period_fits.
bool new_period_ok(const Dialogue& dlg, int list_unit, int first, int last, int max_years);

// True when a new period first..last keeps at least one variable (`kept`, the number of
// variables whose years cover it whole). Otherwise a typed answer is asked again after a
// console line, and an answer read from the old log ends the run with a message on the console
// and the listing (exit status 3): a set without variables has nothing to reconstruct from.
bool period_keeps_variables(const Dialogue& dlg, int list_unit, int first, int last, int kept);

// period_keeps_variables for a set of series whose years are `spans`: a new `period` that no
// series covers whole is refused.
bool period_keeps_series(const Dialogue& dlg, int list_unit, std::span<const YearSpan> spans,
                         YearSpan period);

// True when the common period of the series read has years (series that do not overlap leave
// it empty). Otherwise, when it was accepted by a typed answer, a console line says so and
// false has the question asked again (answering no and typing a period still serves); when it
// was accepted by an answer of the old log, the console and the listing say so and the run ends
// (exit status 3).
bool common_period_has_years(const Dialogue& dlg, int list_unit, YearSpan common);

}  // namespace tavik
