// Values that are not finite numbers in tavik's input files: found and refused.
#include "tavik/input/non_finite.h"

#include <cmath>
#include <limits>
#include <vector>

#include "textio/io.h"

namespace tavik {

void refuse_non_finite(int unit, std::int64_t record, std::string_view series, float value,
                       int list_unit) {
  const std::string_view shown = std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
  const std::string file = textio::file_name_of(unit);
  const auto number = static_cast<std::int32_t>(record < std::numeric_limits<std::int32_t>::max()
                                                    ? record
                                                    : std::numeric_limits<std::int32_t>::max());
  textio::write(textio::kConsole,
                "(/1x,'*** ',a,', record ',i0,', ',a,': ',a,' is not a finite number ***')", file,
                number, series, shown);
  if (list_unit > 0)
    textio::write(list_unit,
                  "(/t10,'*** ',a,', record ',i0,', ',a,': ',a,' is not a finite number ***')",
                  file, number, series, shown);
  textio::stop_failed(" ");
}

void check_read_values(int unit, std::int64_t start, std::string_view format,
                       std::span<const float> values,
                       const std::function<std::string(std::size_t)>& series, int list_unit) {
  std::size_t k = 0;
  while (k < values.size() && std::isfinite(values[k])) ++k;
  if (k == values.size()) return;
  // A read ends in the record of its last value: the same read of values 0..k, made again
  // from the record where it began, ends in the record of value k.
  textio::rewind(unit);
  textio::Text skipped(1);
  for (std::int64_t r = 0; r < start; ++r) textio::read(unit, "(a)", skipped);
  std::vector<float> again(k + 1);
  if (format.empty())
    textio::read_free(unit, std::span<float>(again));
  else
    textio::read(unit, format, std::span<float>(again));
  refuse_non_finite(unit, textio::records_before(unit), series(k), values[k], list_unit);
}

}  // namespace tavik
